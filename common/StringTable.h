#pragma once

#include <QString>

#include <memory>
#include <vector>

class FoldedRows;

// A grid of text cells addressed as (column, row), the data behind every string grid and the
// hidden tables. Growing the column or row count adds empty cells; shrinking drops cells.
// Rows are shared between copies until one of them is written, so copying a table or a row of
// it (as a filter does on every keystroke) costs no allocation per row.
class StringTable {
public:
    StringTable() = default;
    StringTable(int colCount, int rowCount) { Resize(colCount, rowCount); }

    int ColCount() const { return colCount_; }
    int RowCount() const;
    void SetColCount(int count) { Resize(count, RowCount()); }
    void SetRowCount(int count) { Resize(colCount_, count); }
    void Resize(int colCount, int rowCount);
    void Clear();

    const QString& Cell(int col, int row) const { return Row(row)[col]; }
    void SetCell(int col, int row, QString text) { MutableRow(row)[col] = std::move(text); }
    const std::vector<QString>& Row(int row) const;
    void SetRow(int row, std::vector<QString> cells);
    // Appends a row and returns its number; cells beyond the column count are dropped.
    int AppendRow(std::vector<QString> cells);
    // Appends row of source, shared with it while neither is written.
    int AppendRowOf(const StringTable& source, int row);
    void DeleteRow(int row);
    void Reserve(int rowCount);

    // Makes this table show the given rows of source, in that order, without copying them: a
    // filter result over a large table costs one number per row. Needs the same column count.
    void ViewRowsOf(const StringTable& source, std::vector<int> rows);
    // A view keeps every row of the table it shows alive; this makes it hold only the rows it
    // shows (still shared with that table), so the others go when that table is replaced.
    void KeepOnlyShownRows();

    // The folded text a filter scans instead of the cells; dropped by any change to the table.
    const std::shared_ptr<const FoldedRows>& SearchText() const { return searchText_; }
    void SetSearchText(std::shared_ptr<const FoldedRows> text) { searchText_ = std::move(text); }

    bool operator==(const StringTable& other) const;

private:
    using Cells = std::vector<QString>;
    using RowList = std::vector<std::shared_ptr<Cells>>;
    std::vector<QString>& MutableRow(int row);
    // Gives this table a row list of its own, ready to be written.
    RowList& OwnRows();
    const std::shared_ptr<Cells>& RowPointer(int row) const {
        return (*rows_)[viewing_ ? picked_[row] : row];
    }

    int colCount_ = 0;
    // Null for no rows; shared with copies until one of them is written. Its rows are never null;
    // a row is written only when this table is its one owner.
    std::shared_ptr<RowList> rows_;
    // When viewing_, the rows shown, as numbers into *rows_.
    std::vector<int> picked_;
    bool viewing_ = false;
    std::shared_ptr<const FoldedRows> searchText_;
};
