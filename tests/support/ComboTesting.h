// Picking a combo box item from its list as a user does.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// Clicks item row in the combo's list as a user does, opening the list first when it is closed;
// true once the list has closed again. The list sits in a popup window of its own.
inline bool PickFromList(QComboBox* combo, int row) {
    QAbstractItemView* list = combo->view();
    const auto open = [list] { return list->window()->isVisible(); };
    if (!open()) {
        combo->showPopup();
        if (!QTest::qWaitFor(open))
            return false;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
    return QTest::qWaitFor([&] { return !open(); });
}
