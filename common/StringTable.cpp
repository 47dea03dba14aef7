#include "StringTable.h"

#include <algorithm>

int StringTable::RowCount() const {
    if (viewing_)
        return static_cast<int>(picked_.size());
    return rows_ ? static_cast<int>(rows_->size()) : 0;
}

const std::vector<QString>& StringTable::Row(int row) const {
    return *RowPointer(row);
}

StringTable::RowList& StringTable::OwnRows() {
    searchText_.reset();
    if (viewing_) {
        auto own = std::make_shared<RowList>();
        own->reserve(picked_.size());
        for (int row : picked_)
            own->push_back((*rows_)[row]);
        rows_ = std::move(own);
        picked_ = {};
        viewing_ = false;
    } else if (!rows_) {
        rows_ = std::make_shared<RowList>();
    } else if (rows_.use_count() > 1) {
        rows_ = std::make_shared<RowList>(*rows_);
    }
    return *rows_;
}

void StringTable::Clear() {
    searchText_.reset();
    if (viewing_ || !rows_ || rows_.use_count() > 1) {
        // Sharing nothing: start from an empty list rather than copying rows only to drop them.
        rows_.reset();
        picked_ = {};
        viewing_ = false;
    } else {
        rows_->clear(); // keeps the capacity for the next fill
    }
}

void StringTable::Resize(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    RowList& rows = OwnRows();
    if (colCount != colCount_) {
        colCount_ = colCount;
        for (int row = 0; row < RowCount(); ++row)
            MutableRow(row).resize(colCount_);
    }
    const int oldCount = RowCount();
    rows.resize(rowCount);
    for (int row = oldCount; row < rowCount; ++row)
        rows[row] = std::make_shared<Cells>(colCount_);
}

void StringTable::SetRow(int row, std::vector<QString> cells) {
    cells.resize(colCount_);
    OwnRows()[row] = std::make_shared<Cells>(std::move(cells));
}

int StringTable::AppendRow(std::vector<QString> cells) {
    cells.resize(colCount_);
    OwnRows().push_back(std::make_shared<Cells>(std::move(cells)));
    return RowCount() - 1;
}

int StringTable::AppendRowOf(const StringTable& source, int row) {
    if (source.colCount_ == colCount_) {
        const std::shared_ptr<Cells> shared = source.RowPointer(row);
        OwnRows().push_back(shared);
    } else {
        AppendRow(source.Row(row));
    }
    return RowCount() - 1;
}

void StringTable::DeleteRow(int row) {
    RowList& rows = OwnRows();
    rows.erase(rows.begin() + row);
}

void StringTable::Reserve(int rowCount) {
    OwnRows().reserve(rowCount);
}

void StringTable::ViewRowsOf(const StringTable& source, std::vector<int> rows) {
    if (source.viewing_)
        for (int& row : rows)
            row = source.picked_[row];
    const std::shared_ptr<RowList> shared = source.rows_; // source may be this table
    colCount_ = source.colCount_;
    searchText_.reset();
    rows_ = shared;
    picked_ = std::move(rows);
    viewing_ = true;
}

void StringTable::KeepOnlyShownRows() {
    if (viewing_)
        OwnRows();
}

bool StringTable::operator==(const StringTable& other) const {
    if (colCount_ != other.colCount_ || RowCount() != other.RowCount())
        return false;
    for (int row = 0; row < RowCount(); ++row)
        if (RowPointer(row) != other.RowPointer(row) && Row(row) != other.Row(row))
            return false;
    return true;
}

std::vector<QString>& StringTable::MutableRow(int row) {
    std::shared_ptr<Cells>& cells = OwnRows()[row];
    if (cells.use_count() > 1)
        cells = std::make_shared<Cells>(*cells);
    return *cells;
}
