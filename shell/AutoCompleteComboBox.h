#pragma once

#include "common/LocalClock.h"

#include <QComboBox>
#include <QStringList>

class QKeyEvent;

// The position of the first entry that begins with text, "A".."Z" and "a".."z" matching either
// case and every other character only itself; an empty text matches entry 0. -1 when none does.
int IndexOfPrefix(const QStringList& list, const QString& text);

// A combo without an edit field whose keys move the selection to the first item beginning with
// what was typed. Keys that follow a found item within the delay grow the typed prefix; a later
// key starts it anew.
class TAutoCompleteComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int KeyPressSearchDelay READ KeyPressSearchDelay WRITE SetKeyPressSearchDelay)
public:
    // The clock gives the time of day the delay is measured in; by default the application's.
    explicit TAutoCompleteComboBox(QWidget* parent = nullptr, LocalClock clock = {});

    // Seconds, 1 to 10; anything else, also a never-written value, counts as 2.
    int KeyPressSearchDelay() const;
    void SetKeyPressSearchDelay(int seconds);

    // Key is Qt's key code (wider than 16 bits); a found item clears KeyChar to consume the key.
    void KeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift);
    // Selects the first item beginning with AText, opening the list first when asked and closed;
    // returns its position, or -1 and changes nothing.
    int SearchDropDown(const QString& AText, bool AShowDropDown);

    QStringList Items() const;
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    bool DroppedDown() const;
    void DropDown() { showPopup(); }

    QString SearchText() const { return FSearchText; }
    // Milliseconds since midnight of the last key that found an item.
    int LastKeyPress() const { return FLastKeyPress; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs KeyDown for a key event; true when it was a search key.
    bool SearchKey(QKeyEvent* event);
    void InheritedKeyDown(int key, QChar keyChar, Qt::KeyboardModifiers shift);
    int TimeOfDay() const;

    LocalClock clock_;
    // The event being handled, for the combo's own handling to get it as it came.
    QKeyEvent* keyEvent_ = nullptr;

    int FLastKeyPress = 0;
    int FKeyPressSearchDelay = 0;
    QString FSearchText;
};
