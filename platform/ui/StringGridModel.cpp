/*
 * Presents a StringTable and its headers to Qt as a flat table model for StringGrid. Counts come
 * straight from the table, and each read and write is checked through Contains: cells out of range
 * read as empty, and writes to them are dropped. Size changes are announced as column or row
 * inserts and removals, while RefillTable swaps the contents inside one reset. Each path that
 * changes the column count also resizes headers_ to match.
 */
#include "StringGridModel.h"

#include <algorithm>

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children, and a flat table has none; views ask for the top level
    // with an invalid parent.
    return parent.isValid() ? 0 : table_.RowCount();
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !Contains(index.column(), index.row()))
        return {};
    // Both roles give the same text, so an editor opens on the cell's current value.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return table_.Cell(index.column(), index.row());
    return {};
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A rejected write returns false, so the view knows the edit did not take.
    if (readOnly_ || role != Qt::EditRole || !index.isValid() ||
        !Contains(index.column(), index.row()))
        return false;
    SetCell(index.column(), index.row(), value.toString());
    return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only column headers come from headers_; row headers and other roles fall back to Qt's
    // default.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!readOnly_)
        result |= Qt::ItemIsEditable;
    return result;
}

void StringGridModel::SetTable(StringTable table) {
    RefillTable([&table](StringTable& rows) { rows = std::move(table); });
}

void StringGridModel::RefillTable(const std::function<void(StringTable&)>& fill) {
    // The reset ends also when fill throws, so the views never see a half-announced change.
    struct ResetScope {
        StringGridModel* model;
        ~ResetScope() {
            // fill may change the column count. From 3 to 5 columns, headers_ grows to 5 with
            // empty names for the new ones before the views read them again.
            model->headers_.resize(model->table_.ColCount());
            model->endResetModel();
        }
    };
    beginResetModel();
    const ResetScope scope{this};
    fill(table_);
}

void StringGridModel::SetColCount(int count) {
    count = std::max(count, 0);
    const int old = table_.ColCount();
    if (count > old) {
        // Growing from 3 to 5 columns announces columns 3 to 4. The table and headers change
        // between begin and end, as Qt requires.
        beginInsertColumns(QModelIndex(), old, count - 1);
        table_.SetColCount(count);
        headers_.resize(count);
        endInsertColumns();
    } else if (count < old) {
        beginRemoveColumns(QModelIndex(), count, old - 1);
        table_.SetColCount(count);
        headers_.resize(count);
        endRemoveColumns();
    }
}

void StringGridModel::SetRowCount(int count) {
    count = std::max(count, 0);
    const int old = table_.RowCount();
    if (count > old) {
        beginInsertRows(QModelIndex(), old, count - 1);
        table_.SetRowCount(count);
        endInsertRows();
    } else if (count < old) {
        beginRemoveRows(QModelIndex(), count, old - 1);
        table_.SetRowCount(count);
        endRemoveRows();
    }
}

QString StringGridModel::Cell(int col, int row) const {
    return Contains(col, row) ? table_.Cell(col, row) : QString();
}

void StringGridModel::SetCell(int col, int row, QString text) {
    // A cell outside the grid has nowhere to go; dropping it beats writing past the rows.
    if (!Contains(col, row))
        return;
    table_.SetCell(col, row, std::move(text));
    // index takes the row first, the reverse of this class's col, row order.
    const QModelIndex changed = index(row, col);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void StringGridModel::SetHeader(int col, const QString& text) {
    if (col < 0 || col >= table_.ColCount())
        return;
    headers_[col] = text;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

bool StringGridModel::Contains(int col, int row) const {
    return col >= 0 && row >= 0 && col < table_.ColCount() && row < table_.RowCount();
}
