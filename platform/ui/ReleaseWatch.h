#pragma once

#include <functional>

class QWidget;

// Runs handler after widget has handled each release of the left mouse button, whatever it made
// of it: a button has emitted clicked by then, or it never will for that press. Qt says nothing
// when a press is released off its button without a move, so this is how a caller learns of it.
void AfterMouseRelease(QWidget* widget, std::function<void()> handler);
