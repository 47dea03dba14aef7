#pragma once

#include <QComboBox>

class QStringListModel;

// An editable combo for type-ahead: its items can be refilled while the user types without
// touching the typed text or the caret, and a refill selects nothing. While the drop-down list
// is open, typed characters still go to the edit.
class ComboEdit : public QComboBox {
    Q_OBJECT
public:
    explicit ComboEdit(QWidget* parent = nullptr);

    QString Text() const;
    // Raises no typing event.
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
    // A key reached the edit; the edit's text already holds its effect.
    void KeyDown(int key, const QString& keyText);
    // The selected item or the committed text changed: an item was picked (by the user or by
    // SetItemIndex), or the typed text was committed (Return, leaving the field).
    void Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NotifyChange();

    QStringListModel* items_;
    int lastIndex_ = -1;
    QString lastText_;
};
