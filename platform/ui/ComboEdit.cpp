#include "ComboEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

// The edit of a ComboEdit, which tells its combo about a key once the key has been applied.
class ComboLineEdit : public QLineEdit {
public:
    explicit ComboLineEdit(ComboEdit* combo) : QLineEdit(combo), combo_(combo) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        const int indexBefore = combo_->currentIndex();
        emit combo_->KeyDown(event->key(), event->text());
        combo_->KeyHandled(indexBefore);
    }

private:
    ComboEdit* combo_;
};

namespace {
// Keys that edit the text; the list keeps the ones that move through it or close it.
bool EditsText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        break;
    }
    const QString text = event.text();
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}
} // namespace

ComboEdit::ComboEdit(QWidget* parent) : QComboBox(parent), items_(new QStringListModel(this)) {
    setEditable(true);
    setLineEdit(new ComboLineEdit(this));
    setModel(items_);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Measuring every item for the size hint would cost a pass over all items per refill.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    setCurrentIndex(-1);
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &ComboEdit::NotifyChange);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &ComboEdit::CommitText);
}

QString ComboEdit::Text() const {
    return lineEdit()->text();
}

void ComboEdit::SetText(const QString& text) {
    lineEdit()->setText(text);
    lastText_ = text;
}

QStringList ComboEdit::Items() const {
    return items_->stringList();
}

void ComboEdit::SetItems(const QStringList& items) {
    // A model reset makes QComboBox empty the edit and select the first item; undo both quietly.
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int caret = edit->cursorPosition();
    const QSignalBlocker blockCombo(this);
    const QSignalBlocker blockEdit(edit);
    items_->setStringList(items);
    setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(caret);
}

void ComboEdit::SetItemIndex(int index) {
    const int before = currentIndex();
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
    } else if (currentIndex() != -1) {
        // QComboBox would empty the edit along with the selection.
        const QString text = Text();
        {
            const QSignalBlocker blockCombo(this);
            setCurrentIndex(-1);
            lineEdit()->setText(text);
        }
        emit currentIndexChanged(-1);
    }
    if (currentIndex() != before)
        NotifyChange();
}

void ComboEdit::SetDropDownCount(int count) {
    setMaxVisibleItems(std::max(count, 1));
}

bool ComboEdit::DroppedDown() const {
    // The list sits in a popup window of its own, which also closes without hidePopup().
    return view()->window()->isVisible();
}

void ComboEdit::DropDown() {
    if (!DroppedDown())
        showPopup();
}

void ComboEdit::CloseDropDown() {
    if (DroppedDown())
        hidePopup();
}

bool ComboEdit::eventFilter(QObject* watched, QEvent* event) {
    // The open list has the keyboard; typing there still has to edit the text.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (EditsText(*key)) {
            QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text(),
                                key->isAutoRepeat(), key->count());
            QApplication::sendEvent(lineEdit(), &forwarded);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void ComboEdit::NotifyChange() {
    lastText_ = Text();
    emit Change();
}

void ComboEdit::CommitText() {
    if (Text() != lastText_)
        NotifyChange();
}

void ComboEdit::KeyHandled(int indexBefore) {
    // The handlers refill the items as the user types, which drops the chosen item: that is the
    // user's change of the value, told at once rather than when the text is committed.
    if (indexBefore >= 0 && currentIndex() < 0)
        NotifyChange();
}
