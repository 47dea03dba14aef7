#pragma once

#include <QLabel>
#include <QString>

// Gives a component its name, the one tests and later code find it by.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// A caption for an input control: the label is its buddy and its text the control's
// accessible name.
inline QLabel* BuddyLabel(const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
    auto* label = Named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}
