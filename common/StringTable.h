#pragma once

#include <QString>

#include <memory>
#include <vector>

// A grid of text cells addressed as (column, row), the data behind every string grid and the
// hidden tables. Growing the column or row count adds empty cells; shrinking drops cells.
// Rows are shared between copies until one of them is written, so copying a table or a row of
// it (as a filter does on every keystroke) costs no allocation per row.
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

    const QString& Cell(int col, int row) const { return (*rows_[row])[col]; }
    void SetCell(int col, int row, QString text) { MutableRow(row)[col] = std::move(text); }
    const std::vector<QString>& Row(int row) const { return *rows_[row]; }
    void SetRow(int row, std::vector<QString> cells);
    // Appends a row and returns its number; cells beyond the column count are dropped.
    int AppendRow(std::vector<QString> cells);
    // Appends row of source, shared with it while neither is written.
    int AppendRowOf(const StringTable& source, int row);
    void DeleteRow(int row) { rows_.erase(rows_.begin() + row); }
    void Reserve(int rowCount) { rows_.reserve(rowCount); }

    bool operator==(const StringTable& other) const;

private:
    using Cells = std::vector<QString>;
    std::vector<QString>& MutableRow(int row);

    int colCount_ = 0;
    // Never null; a row is written only when this table is its one owner.
    std::vector<std::shared_ptr<Cells>> rows_;
};
