#pragma once

#include "TextColumn.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

class FoldedRows;

// A grid of text cells addressed as (column, row), the data behind every string grid and the
// hidden tables. Growing the column or row count adds empty cells; shrinking drops cells.
// The cells are held in columns of UTF-8 text (see TextColumn), shared between copies until one
// of them is written, so copying a table or showing some of its rows (as a filter does on every
// keystroke) copies no cell. A cell is made a QString only when asked for.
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

    QString Cell(int col, int row) const { return TextOfUtf8(CellUtf8(col, row)); }
    std::string_view CellUtf8(int col, int row) const {
        return store_->columns[col].Utf8(StoredRow(row));
    }
    void SetCell(int col, int row, const QString& text);
    std::vector<QString> Row(int row) const;
    void SetRow(int row, const std::vector<QString>& cells);
    // Appends a row and returns its number; cells beyond the column count are dropped, missing
    // ones are empty.
    int AppendRow(const std::vector<QString>& cells);
    int AppendRowUtf8(std::initializer_list<std::string_view> cells) {
        return AppendRowUtf8(cells.begin(), static_cast<int>(cells.size()));
    }
    int AppendRowUtf8(const std::string_view* cells, int count);
    // Appends row of source, fitted to this table's columns.
    int AppendRowOf(const StringTable& source, int row);
    void DeleteRow(int row);
    void Reserve(int rowCount);
    // Room for rowCount rows of up to bytesPerColumn bytes in each column: a bound may be
    // generous, ShrinkToFit gives the rest back without its pages ever being touched.
    void Reserve(int rowCount, size_t bytesPerColumn);
    // Gives back the room a fill of unknown size reserved.
    void ShrinkToFit();

    // Makes this table show the given rows of source, in that order, without copying them: a
    // filter result over a large table costs one number per row. Needs the same column count.
    void ViewRowsOf(const StringTable& source, std::vector<int> rows);
    // A view keeps every row of the table it shows alive; this makes it hold only the rows it
    // shows (copied out), so the others go when that table is replaced.
    void KeepOnlyShownRows();

    // The folded text a filter scans instead of the cells; dropped by any change to the table.
    const std::shared_ptr<const FoldedRows>& SearchText() const { return searchText_; }
    void SetSearchText(std::shared_ptr<const FoldedRows> text) { searchText_ = std::move(text); }

    bool operator==(const StringTable& other) const;

private:
    struct Store {
        std::vector<TextColumn> columns;
        int rows = 0;
    };

    int StoredRow(int row) const { return viewing_ ? picked_[row] : row; }
    // Gives this table a store of its own, ready to be written.
    Store& Own();
    template <typename CellAt> int AppendCells(int count, CellAt cellAt);

    int colCount_ = 0;
    // Null for no rows; shared with copies until one of them is written.
    std::shared_ptr<Store> store_;
    // When viewing_, the rows shown, as numbers into *store_.
    std::vector<int> picked_;
    bool viewing_ = false;
    std::shared_ptr<const FoldedRows> searchText_;
};
