#pragma once

#include "platform/ui/ComboEdit.h"

#include <QAbstractItemView>
#include <QTest>

// Clicks item row in the combo's list as a user does, opening the list first when it is closed;
// true once the list has closed again.
inline bool PickFromList(ComboEdit* combo, int row) {
    if (!combo->DroppedDown()) {
        combo->DropDown();
        if (!QTest::qWaitFor([&] { return combo->DroppedDown(); }))
            return false;
    }
    QAbstractItemView* list = combo->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
    return QTest::qWaitFor([&] { return !combo->DroppedDown(); });
}
