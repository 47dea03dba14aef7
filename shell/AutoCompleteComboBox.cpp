#include "AutoCompleteComboBox.h"

#include "common/GridFilter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <cstdlib>

namespace {
constexpr int kDefaultDelay = 2;
constexpr int kMillisecondsPerSecond = 1000;

bool TakesPartInSearch(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z');
}

int DelayFrom(int stored) {
    return stored >= 1 && stored <= 10 ? stored : kDefaultDelay;
}
} // namespace

int IndexOfPrefix(const QStringList& list, const QString& text) {
    const FoldedSearchTerm term(text);
    for (int i = 0; i < list.size(); ++i)
        if (term.BeginsWith(list.at(i)))
            return i;
    return -1;
}

TAutoCompleteComboBox::TAutoCompleteComboBox(QWidget* parent, LocalClock clock)
    : QComboBox(parent), clock_(std::move(clock)) {
    setEditable(false);
    // While the list is open its view has the keyboard.
    view()->installEventFilter(this);
}

int TAutoCompleteComboBox::KeyPressSearchDelay() const {
    return DelayFrom(FKeyPressSearchDelay);
}

void TAutoCompleteComboBox::SetKeyPressSearchDelay(int seconds) {
    FKeyPressSearchDelay = DelayFrom(seconds);
}

int TAutoCompleteComboBox::TimeOfDay() const {
    const QDateTime now = clock_ ? clock_() : LocalNow();
    return now.time().msecsSinceStartOfDay();
}

void TAutoCompleteComboBox::KeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift) {
    if (!TakesPartInSearch(KeyChar)) {
        InheritedKeyDown(Key, KeyChar, Shift);
        return;
    }
    const int elapsed = std::abs(TimeOfDay() - FLastKeyPress) / kMillisecondsPerSecond;
    if (elapsed > KeyPressSearchDelay())
        FSearchText = KeyChar;
    else
        FSearchText += KeyChar;
    if (SearchDropDown(FSearchText, true) != -1) {
        FLastKeyPress = TimeOfDay();
        KeyChar = QChar();
    }
}

int TAutoCompleteComboBox::SearchDropDown(const QString& AText, bool AShowDropDown) {
    const int position = IndexOfPrefix(Items(), AText);
    if (position != -1) {
        if (AShowDropDown && !DroppedDown())
            DropDown();
        SetItemIndex(position);
    }
    return position;
}

QStringList TAutoCompleteComboBox::Items() const {
    QStringList items;
    items.reserve(count());
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TAutoCompleteComboBox::SetItemIndex(int index) {
    setCurrentIndex(index);
    // The open list keeps its own current item; it has to show the new selection too.
    if (DroppedDown())
        view()->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
}

bool TAutoCompleteComboBox::DroppedDown() const {
    // The list sits in a popup window of its own, which also closes without hidePopup().
    return view()->window()->isVisible();
}

void TAutoCompleteComboBox::InheritedKeyDown(int key, QChar keyChar, Qt::KeyboardModifiers shift) {
    if (keyEvent_) {
        QComboBox::keyPressEvent(keyEvent_);
        return;
    }
    QKeyEvent event(QEvent::KeyPress, key, shift, keyChar.isNull() ? QString() : QString(keyChar));
    QComboBox::keyPressEvent(&event);
}

bool TAutoCompleteComboBox::SearchKey(QKeyEvent* event) {
    int key = event->key();
    const QString text = event->text();
    QChar keyChar = text.size() == 1 ? text.at(0) : QChar();
    const bool search = TakesPartInSearch(keyChar);
    const QScopedValueRollback<QKeyEvent*> current(keyEvent_, event);
    KeyDown(key, keyChar, event->modifiers());
    if (search) {
        // A miss is left for the parent, as a key nobody handled.
        event->setAccepted(keyChar.isNull());
    }
    return search;
}

void TAutoCompleteComboBox::keyPressEvent(QKeyEvent* event) {
    SearchKey(event);
}

bool TAutoCompleteComboBox::eventFilter(QObject* watched, QEvent* event) {
    // Search keys typed into the open list are ours, not the view's own keyboard search; its
    // other keys (arrows, Enter, Escape) stay with it.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && TakesPartInSearch(text.at(0))) {
            SearchKey(key);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
