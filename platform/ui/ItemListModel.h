#pragma once

#include <QAbstractListModel>

#include <functional>

// A read-only list whose item texts are made when asked for, so a combo over a list of half a
// million products holds no copy of it.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using ItemAt = std::function<QString(int)>;

    explicit ItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces the items with one model reset.
    void SetItems(int count, ItemAt itemAt);

private:
    int count_ = 0;
    ItemAt itemAt_;
};
