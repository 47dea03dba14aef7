#include "StringTable.h"

void StringTable::Resize(int colCount, int rowCount) {
    colCount_ = std::max(colCount, 0);
    rows_.resize(std::max(rowCount, 0));
    for (auto& row : rows_)
        row.resize(colCount_);
}

void StringTable::SetRow(int row, std::vector<QString> cells) {
    cells.resize(colCount_);
    rows_[row] = std::move(cells);
}

int StringTable::AppendRow(std::vector<QString> cells) {
    cells.resize(colCount_);
    rows_.push_back(std::move(cells));
    return RowCount() - 1;
}
