#pragma once

#include <QString>

#include <vector>

// A grid of text cells addressed as (column, row), the data behind every string grid and the
// hidden tables. Growing the column or row count adds empty cells; shrinking drops cells.
class StringTable {
public:
    StringTable() = default;
    StringTable(int colCount, int rowCount) { Resize(colCount, rowCount); }

    int ColCount() const { return colCount_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    void SetColCount(int count) { Resize(count, RowCount()); }
    void SetRowCount(int count) { Resize(colCount_, count); }
    void Resize(int colCount, int rowCount);
    void Clear() { rows_.clear(); }

    const QString& Cell(int col, int row) const { return rows_[row][col]; }
    void SetCell(int col, int row, QString text) { rows_[row][col] = std::move(text); }
    const std::vector<QString>& Row(int row) const { return rows_[row]; }
    void SetRow(int row, std::vector<QString> cells);
    // Appends a row and returns its number; cells beyond the column count are dropped.
    int AppendRow(std::vector<QString> cells);
    void DeleteRow(int row) { rows_.erase(rows_.begin() + row); }
    void Reserve(int rowCount) { rows_.reserve(rowCount); }

    bool operator==(const StringTable&) const = default;

private:
    int colCount_ = 0;
    std::vector<std::vector<QString>> rows_;
};
