#pragma once

#include <QButtonGroup>

class QAbstractButton;
class QRadioButton;

// The radio buttons of one form as one exclusive group, whatever panels they sit on.
class ExclusiveRadioGroup : public QButtonGroup {
    Q_OBJECT
public:
    explicit ExclusiveRadioGroup(QObject* parent = nullptr);

    void Add(QRadioButton* button);
    // Leaves no button checked; each one that was checked raises toggled(false).
    void UncheckAll();
};

// Sets a button's state from code, also unchecking a radio button, which an exclusive group (or
// Qt's auto-exclusivity) otherwise refuses.
void SetChecked(QAbstractButton* button, bool checked);
