// The names a screen reader announces for a form's controls, against those the user sees.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

// What a screen reader announces for a control. Qt on Linux announces a combo box by its
// value and its label through the "labelled by" relation; the name it is given is its own.
inline QString AnnouncedName(QWidget* control) {
    if (qobject_cast<QComboBox*>(control))
        return control->accessibleName();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The text the user sees for a control: a button's caption, else the text of the label whose
// buddy it is; empty when it has neither.
inline QString VisibleName(QWidget* control, const QWidget* form) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    for (const QLabel* label : form->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text();
    return QString();
}

// Every control of the form that is announced by some other name than the one the user sees
// (the component name where nothing is seen), as "component: announced / seen" lines.
inline QStringList MisnamedControls(const QWidget* form) {
    QStringList misnamed;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        const bool kind =
            qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
            qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control) ||
            qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control);
        // A combo's own edit and list, a date edit's line edit, a grid's headers and corner
        // button are parts of them.
        bool part = false;
        for (QWidget* up = control->parentWidget(); up && up != form; up = up->parentWidget())
            part = part || qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractItemView*>(up) ||
                   qobject_cast<QAbstractSpinBox*>(up);
        if (!kind || part)
            continue;
        QString expected = VisibleName(control, form);
        if (expected.isEmpty())
            expected = control->objectName();
        const QString announced = AnnouncedName(control);
        if (announced != expected || control->objectName().isEmpty())
            misnamed << control->objectName() + ": " + announced + " / " + expected;
    }
    return misnamed;
}
