/*
 * Radio buttons go into one exclusive group and can be unchecked from code, which Qt otherwise
 * refuses.
 */
#include "RadioGroup.h"

#include <QRadioButton>

ExclusiveRadioGroup::ExclusiveRadioGroup(QObject* parent) : QButtonGroup(parent) {
    setExclusive(true);
}

void ExclusiveRadioGroup::Add(QRadioButton* button) {
    addButton(button);
}

void ExclusiveRadioGroup::UncheckAll() {
    if (QAbstractButton* checked = checkedButton())
        SetChecked(checked, false);
}

void SetChecked(QAbstractButton* button, bool checked) {
    if (!button || button->isChecked() == checked)
        return;
    if (checked) {
        button->setChecked(true);
        return;
    }
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Group and auto exclusivity are both lifted around the uncheck, since either makes Qt refuse
    // to clear a checked radio button. Each is then restored to its former value.
    if (groupExclusive)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}
