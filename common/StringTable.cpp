#include "StringTable.h"

#include <algorithm>

void StringTable::Resize(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    if (colCount != colCount_) {
        colCount_ = colCount;
        for (int row = 0; row < RowCount(); ++row)
            MutableRow(row).resize(colCount_);
    }
    const int oldCount = RowCount();
    rows_.resize(rowCount);
    for (int row = oldCount; row < rowCount; ++row)
        rows_[row] = std::make_shared<Cells>(colCount_);
}

void StringTable::SetRow(int row, std::vector<QString> cells) {
    cells.resize(colCount_);
    rows_[row] = std::make_shared<Cells>(std::move(cells));
}

int StringTable::AppendRow(std::vector<QString> cells) {
    cells.resize(colCount_);
    rows_.push_back(std::make_shared<Cells>(std::move(cells)));
    return RowCount() - 1;
}

int StringTable::AppendRowOf(const StringTable& source, int row) {
    if (source.colCount_ == colCount_)
        rows_.push_back(source.rows_[row]);
    else
        AppendRow(source.Row(row));
    return RowCount() - 1;
}

bool StringTable::operator==(const StringTable& other) const {
    if (colCount_ != other.colCount_ || rows_.size() != other.rows_.size())
        return false;
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row] != other.rows_[row] && *rows_[row] != *other.rows_[row])
            return false;
    return true;
}

std::vector<QString>& StringTable::MutableRow(int row) {
    std::shared_ptr<Cells>& cells = rows_[row];
    if (cells.use_count() > 1)
        cells = std::make_shared<Cells>(*cells);
    return *cells;
}
