/*
 * A flat read-only list model that reports count_ rows and calls itemAt_ for a text only when a
 * view asks for that row.
 */
#include "ItemListModel.h"

#include <algorithm>

ItemListModel::ItemListModel(QObject* parent) : QAbstractListModel(parent) {}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count_)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return itemAt_(index.row());
    return {};
}

void ItemListModel::SetItems(int count, ItemAt itemAt) {
    beginResetModel();
    // A negative count becomes zero rows; the reset makes attached views drop their cached rows
    // and selection.
    count_ = std::max(count, 0);
    itemAt_ = std::move(itemAt);
    endResetModel();
}
