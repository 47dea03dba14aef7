/*
 * A table of UTF-8 text columns kept in a shared store that several tables may hold at once,
 * copied only when one of them writes. A table can also be a view: it shares another table's store
 * and shows only the stored rows listed in picked_, in that order. Every write goes through Own,
 * which first turns a view into a store of just its rows, or copies a shared store. Any change
 * drops the attached folded search text, so a filter never searches text that no longer matches
 * the cells.
 */
#include "StringTable.h"

#include <algorithm>

int StringTable::RowCount() const {
    if (viewing_)
        return static_cast<int>(picked_.size());
    return store_ ? store_->rows : 0;
}

// Called before a write; it returns a store this table alone holds.
StringTable::Store& StringTable::Own() {
    searchText_.reset();
    if (viewing_) {
        auto own = std::make_shared<Store>();
        own->columns.resize(static_cast<size_t>(colCount_));
        for (int col = 0; col < colCount_; ++col) {
            const TextColumn& from = store_->columns[col];
            TextColumn& to = own->columns[col];
            to.Reserve(static_cast<int>(picked_.size()), 0);
            // Runs of neighbouring rows, as a filter result mostly has, go in one copy.
            for (size_t k = 0; k < picked_.size();) {
                size_t end = k + 1;
                while (end < picked_.size() && picked_[end] == picked_[end - 1] + 1)
                    ++end;
                to.AppendRange(from, picked_[k], picked_[end - 1] + 1);
                k = end;
            }
        }
        own->rows = static_cast<int>(picked_.size());
        store_ = std::move(own);
        picked_ = {};
        viewing_ = false;
    } else if (!store_) {
        store_ = std::make_shared<Store>();
        store_->columns.resize(static_cast<size_t>(colCount_));
    } else if (store_.use_count() > 1) {
        store_ = std::make_shared<Store>(*store_);
    }
    return *store_;
}

void StringTable::Clear() {
    searchText_.reset();
    if (viewing_ || !store_ || store_.use_count() > 1) {
        // Sharing nothing: start from an empty store rather than copying cells only to drop them.
        store_.reset();
        picked_ = {};
        viewing_ = false;
    } else {
        for (TextColumn& column : store_->columns)
            column.Clear(); // keeps the capacity for the next fill
        store_->rows = 0;
    }
}

void StringTable::Resize(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    // Own runs before colCount_ changes, so a view is turned into a store with its old column
    // count.
    Store& store = Own();
    colCount_ = colCount;
    store.columns.resize(static_cast<size_t>(colCount));
    for (TextColumn& column : store.columns)
        column.Resize(rowCount);
    store.rows = rowCount;
}

void StringTable::SetCell(int col, int row, const QString& text) {
    Store& store = Own();
    const QByteArray utf8 = text.toUtf8();
    store.columns[col].Set(row, std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::vector<QString> StringTable::Row(int row) const {
    std::vector<QString> cells;
    cells.reserve(static_cast<size_t>(colCount_));
    for (int col = 0; col < colCount_; ++col)
        cells.push_back(Cell(col, row));
    return cells;
}

void StringTable::SetRow(int row, const std::vector<QString>& cells) {
    // Cells missing from the vector become empty; those beyond colCount_ are ignored.
    for (int col = 0; col < colCount_; ++col)
        SetCell(col, row, col < static_cast<int>(cells.size()) ? cells[col] : QString());
}

// Columns past count get an empty cell; returns the new row's index, e.g. 5 for a table of 5 rows,
// which then has 6.
template <typename CellAt> int StringTable::AppendCells(int count, CellAt cellAt) {
    Store& store = Own();
    for (int col = 0; col < colCount_; ++col)
        if (col < count)
            store.columns[col].Append(cellAt(col));
        else
            store.columns[col].Append(std::string_view());
    return store.rows++;
}

int StringTable::AppendRow(const std::vector<QString>& cells) {
    return AppendCells(static_cast<int>(cells.size()), [&](int col) { return cells[col]; });
}

int StringTable::AppendRowUtf8(const std::string_view* cells, int count) {
    return AppendCells(count, [cells](int col) { return cells[col]; });
}

int StringTable::AppendRowOf(const StringTable& source, int row) {
    // Only the columns both tables have are copied; the rest are left empty.
    const int count = std::min(colCount_, source.colCount_);
    if (&source == this) {
        const StringTable copy = source; // appending may move the cells read
        return AppendRowOf(copy, row);
    }
    return AppendCells(count, [&](int col) { return source.CellUtf8(col, row); });
}

// row must be in range: the count drops by one with no check.
void StringTable::DeleteRow(int row) {
    Store& store = Own();
    for (TextColumn& column : store.columns)
        column.Erase(row);
    --store.rows;
}

void StringTable::Reserve(int rowCount) {
    Reserve(rowCount, 0);
}

// Through Own, a view or shared store is first made this table's own.
void StringTable::Reserve(int rowCount, size_t bytesPerColumn) {
    for (TextColumn& column : Own().columns)
        column.Reserve(rowCount, bytesPerColumn);
}

void StringTable::ShrinkToFit() {
    // Only a store this table alone holds is shrunk; shrinking a view or shared store would force
    // a copy first.
    if (!store_ || viewing_ || store_.use_count() > 1)
        return;
    for (TextColumn& column : store_->columns)
        column.ShrinkToFit();
}

void StringTable::ViewRowsOf(const StringTable& source, std::vector<int> rows) {
    // Numbers given for a view are positions in it: with source picks {2,7,9}, rows {1,2} become
    // stored rows {7,9}.
    if (source.viewing_)
        for (int& row : rows)
            row = source.picked_[row];
    const std::shared_ptr<Store> shared = source.store_; // source may be this table
    colCount_ = source.colCount_;
    searchText_.reset();
    store_ = shared;
    picked_ = std::move(rows);
    viewing_ = true;
}

// Makes a view hold its rows in a store of its own, sharing nothing.
void StringTable::KeepOnlyShownRows() {
    if (viewing_)
        Own();
}

bool StringTable::operator==(const StringTable& other) const {
    if (colCount_ != other.colCount_ || RowCount() != other.RowCount())
        return false;
    for (int row = 0; row < RowCount(); ++row) {
        // The same stored row of the same store has the same cells, so its columns are not
        // compared.
        if (store_ == other.store_ && StoredRow(row) == other.StoredRow(row))
            continue;
        for (int col = 0; col < colCount_; ++col)
            if (CellUtf8(col, row) != other.CellUtf8(col, row))
                return false;
    }
    return true;
}
