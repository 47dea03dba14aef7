#pragma once

#include <QStringList>

#include <functional>

class QInputDialog;

// Shows text in a message dialog and returns at once; several may be open at the same time.
void ShowMessage(const QString& text);

// Called when an input query closes: ok is false when it was cancelled.
using InputQueryCloseHandler = std::function<void(bool ok, const QString& text)>;

// Asks for one text and returns at once; onClose runs when the dialog closes. A masked entry
// echoes as a password. A prompt that starts with U+001F is masked too (the mark is not shown).
void InputQuery(const QString& caption, const QString& prompt, bool masked,
                InputQueryCloseHandler onClose, const QString& initialValue = QString());

// The texts of the message dialogs on screen, oldest first; for tests and the demo.
QStringList OpenMessages();
// Closes every open message dialog.
void CloseAllMessages();
// The input queries on screen, oldest first.
QList<QInputDialog*> OpenInputQueries();
