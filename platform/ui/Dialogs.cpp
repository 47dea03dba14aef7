/*
 * Non-modal message and input dialogs float over the form host or the active window, and each
 * deletes itself on close. Each kind is tracked in its own list of QPointers, which Live prunes of
 * deleted or hidden dialogs before a new one is added and whenever the list is read, so tests and
 * the demo see only what is on screen. An input query passes its result to the caller's handler
 * once it finishes.
 */
#include "Dialogs.h"

#include "ErrorReport.h"
#include "FormHost.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

#include <vector>

namespace {
constexpr char16_t MaskMark = 0x1F;

// A QPointer becomes null when its dialog is deleted, so these lists never hold dangling pointers.
std::vector<QPointer<QMessageBox>> messages;
std::vector<QPointer<QInputDialog>> inputQueries;

// Dialogs float over the form host's window, or whatever window is active without one.
QWidget* DialogParent() {
    if (FormHost* host = FormHost::Current())
        return host;
    return QApplication::activeWindow();
}

// The dialogs still on screen, oldest first; the list forgets the closed ones.
template <class Dialog> std::vector<Dialog*> Live(std::vector<QPointer<Dialog>>& dialogs) {
    // A dialog counts as closed once it is deleted or merely hidden.
    std::erase_if(dialogs, [](const QPointer<Dialog>& d) { return !d || !d->isVisible(); });
    std::vector<Dialog*> result;
    for (const auto& dialog : dialogs)
        result.push_back(dialog.data());
    return result;
}
} // namespace

void ShowMessage(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                                text, QMessageBox::Ok, DialogParent());
    box->setObjectName(QStringLiteral("ShowMessage"));
    // Texts may carry device names and gateway values: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Pruning before appending keeps the list from growing with dialogs that have already closed.
    Live(messages);
    messages.emplace_back(box);
    box->open();
}

void InputQuery(const QString& caption, const QString& prompt, bool masked,
                InputQueryCloseHandler onClose, const QString& initialValue) {
    QString label = prompt;
    // Only a mark in the first position is taken as the masking mark and removed; one anywhere
    // else stays in the label.
    if (label.startsWith(QChar(MaskMark))) {
        masked = true;
        label.remove(0, 1);
    }
    auto* dialog = new QInputDialog(DialogParent());
    dialog->setObjectName(QStringLiteral("InputQuery"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(label);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog->setTextValue(initialValue);
    // Guarded reports an exception from onClose instead of letting it reach the event loop. The
    // dialog is the connection's context, so the connection ends with it.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     Guarded([dialog, onClose = std::move(onClose)](int result) {
                         if (onClose)
                             onClose(result == QDialog::Accepted, dialog->textValue());
                     }));
    Live(inputQueries);
    inputQueries.emplace_back(dialog);
    dialog->open();
}

QStringList OpenMessages() {
    QStringList texts;
    for (QMessageBox* box : Live(messages))
        texts << box->text();
    return texts;
}

// Closing deletes each box through WA_DeleteOnClose; clearing then drops every remaining entry at
// once.
void CloseAllMessages() {
    for (QMessageBox* box : Live(messages))
        box->close();
    messages.clear();
}

QList<QInputDialog*> OpenInputQueries() {
    QList<QInputDialog*> result;
    for (QInputDialog* dialog : Live(inputQueries))
        result << dialog;
    return result;
}
