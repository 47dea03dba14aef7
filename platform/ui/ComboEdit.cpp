#include "ComboEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

#include <memory>

namespace {
// Marks the edit's text changes for as long as it lives as not the user's own.
struct QuietText {
    explicit QuietText(int& depth) : depth_(depth) { ++depth_; }
    ~QuietText() { --depth_; }
    QuietText(const QuietText&) = delete;
    QuietText& operator=(const QuietText&) = delete;

private:
    int& depth_;
};
} // namespace

// The edit of a ComboEdit, which tells its combo about a key once the key has been applied.
class ComboLineEdit : public QLineEdit {
public:
    explicit ComboLineEdit(ComboEdit* combo) : QLineEdit(combo), combo_(combo) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        {
            const QuietText key(combo_->quietText_);
            QLineEdit::keyPressEvent(event);
        }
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
    // The open list has the focus, so input-method text goes to it first (see eventFilter).
    view()->setAttribute(Qt::WA_InputMethodEnabled);
    connect(this, &QComboBox::activated, this, &ComboEdit::NotifyChange);
    connect(lineEdit(), &QLineEdit::textChanged, this, &ComboEdit::TextChanged);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &ComboEdit::CommitText);
}

QString ComboEdit::Text() const {
    return lineEdit()->text();
}

void ComboEdit::SetText(const QString& text) {
    const QuietText quiet(quietText_);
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
    {
        const QuietText quiet(quietText_);
        if (index >= 0 && index < count())
            setCurrentIndex(index);
        else if (currentIndex() != -1)
            DropChosenItem();
    }
    if (currentIndex() != before)
        NotifyChange();
}

void ComboEdit::DropChosenItem() {
    // QComboBox would empty the edit along with the selection.
    const QuietText quiet(quietText_);
    const QString text = Text();
    const int caret = lineEdit()->cursorPosition();
    {
        const QSignalBlocker blockCombo(this);
        setCurrentIndex(-1);
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(caret);
    }
    emit currentIndexChanged(-1);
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
    if (watched == view() &&
        (event->type() == QEvent::InputMethod || event->type() == QEvent::InputMethodQuery)) {
        if (event->type() == QEvent::InputMethod) {
            const std::unique_ptr<QEvent> forwarded(event->clone());
            QApplication::sendEvent(lineEdit(), forwarded.get());
        } else {
            // The input method asks about the text it edits: the edit's.
            QApplication::sendEvent(lineEdit(), event);
        }
        return true;
    }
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

void ComboEdit::TextChanged() {
    if (quietText_ > 0)
        return;
    // The user's pick from the list writes the picked item's text: a choice, told by activated.
    const int index = currentIndex();
    if (index >= 0 && Text() == itemText(index))
        return;
    emit KeyDown(0, QString());
    KeyHandled(index);
}

void ComboEdit::KeyHandled(int indexBefore) {
    // An item stays chosen only while the edit shows it: the order must not go to a shop the
    // field no longer names.
    const int index = currentIndex();
    if (index >= 0 && Text() != itemText(index))
        DropChosenItem();
    // The handlers refill the items as the user types, which drops the chosen item: that is the
    // user's change of the value, told at once rather than when the text is committed.
    if (indexBefore >= 0 && currentIndex() < 0)
        NotifyChange();
}
