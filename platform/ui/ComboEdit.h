#pragma once

#include <QComboBox>

class ComboLineEdit;
class QStringListModel;

// An editable combo for type-ahead: its items can be refilled while the user types without
// touching the typed text or the caret, and a refill selects nothing. Every change of the text
// that code did not make (keys, input-method commits, paste, drops, the accessibility
// interface) is told as KeyDown, so type-ahead also works where letters do not come as keys.
// While the drop-down list is open, typed characters and input-method text still go to the edit.
class ComboEdit : public QComboBox {
    Q_OBJECT
public:
    explicit ComboEdit(QWidget* parent = nullptr);

    QString Text() const;
    // Raises no typing event and no Change: the text set from code is the value from now on.
    void SetText(const QString& text);

    QStringList Items() const;
    // Replaces the items; the text and caret stay, no item is selected, no signal is raised.
    void SetItems(const QStringList& items);
    void ClearItems() { SetItems({}); }

    int ItemIndex() const { return currentIndex(); }
    // Selecting an item takes its text; selecting none (-1) keeps the text.
    void SetItemIndex(int index);

    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count);
    bool DroppedDown() const;
    void DropDown();
    void CloseDropDown();

signals:
    // A key reached the edit, or its text changed without one (key 0, no key text: input
    // method, paste, drop, accessibility); the edit's text already holds the effect. Once the
    // handlers have run, a chosen item whose text the edit no longer shows is chosen no more.
    void KeyDown(int key, const QString& keyText);
    // The user changed the value: picked an item (also the one already selected), typed a key
    // whose KeyDown handling left no item selected where one was, or committed a typed text
    // (Return, leaving the field) that differs from the value. SetItemIndex raises it too when
    // the index changes; SetText and SetItems never do.
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ComboLineEdit;
    void NotifyChange();
    void CommitText();
    void TextChanged();
    void KeyHandled(int indexBefore);
    void DropChosenItem();

    QStringListModel* items_;
    QString lastText_;
    // Set while code writes the edit's text, or while a key is applied (the key tells itself).
    int quietText_ = 0;
};
