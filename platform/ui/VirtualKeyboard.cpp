/*
 * Static helpers over Qt's application input method; each returns false or does nothing when there
 * is no input method.
 */
#include "VirtualKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

bool VirtualKeyboard::Available() {
    return QGuiApplication::inputMethod() != nullptr;
}

bool VirtualKeyboard::IsVisible() {
    const QInputMethod* method = QGuiApplication::inputMethod();
    return method && method->isVisible();
}

void VirtualKeyboard::Hide() {
    if (QInputMethod* method = QGuiApplication::inputMethod())
        method->hide();
}
