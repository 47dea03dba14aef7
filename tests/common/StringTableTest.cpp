// The string table: copies and views that share rows yet are written apart.
#include "common/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, CopiesAndSharedRowsAreWrittenApart) {
    StringTable source(2, 0);
    source.AppendRow({"1", "Lentila"});
    source.AppendRow({"2", "Rama"});

    // The copy and the picked row start out sharing rows with source, yet each write below shows
    // up only in the table it was made on.
    StringTable copy = source;
    StringTable picked(2, 0);
    picked.AppendRowOf(source, 1);
    copy.SetCell(1, 0, "changed");
    picked.SetCell(0, 0, "9");
    source.SetCell(1, 1, "Rama noua");
    // Widening source pads each of its rows with an empty cell. Copy and picked keep their two
    // columns.
    source.SetColCount(3);

    EXPECT_EQ(source.Row(0), (std::vector<QString>{"1", "Lentila", ""}));
    EXPECT_EQ(source.Row(1), (std::vector<QString>{"2", "Rama noua", ""}));
    EXPECT_EQ(copy.Row(0), (std::vector<QString>{"1", "changed"}));
    EXPECT_EQ(copy.Row(1), (std::vector<QString>{"2", "Rama"}));
    EXPECT_EQ(picked.Row(0), (std::vector<QString>{"9", "Rama"}));

    // A row taken into a table of another width is fitted to it.
    StringTable narrow(1, 0);
    // Source now has three columns, so taking its row 0 into a one-column table keeps only the
    // first cell, "1".
    narrow.AppendRowOf(source, 0);
    EXPECT_EQ(narrow.Row(0), (std::vector<QString>{"1"}));
}

TEST(StringTable, EqualityComparesCells) {
    // The constructor's empty row, with one cell then set, equals b's appended row, so equality
    // compares cells, not how a row was made.
    StringTable a(2, 1);
    a.SetCell(0, 0, "x");
    StringTable b(2, 0);
    b.AppendRow({"x", ""});
    EXPECT_EQ(a, b);
    b.SetCell(1, 0, "y");
    EXPECT_NE(a, b);
    // Differing column or row counts make tables unequal even when every cell is empty.
    EXPECT_NE(StringTable(2, 1), StringTable(3, 1));
    EXPECT_NE(StringTable(2, 1), StringTable(2, 2));
}

namespace {
StringTable Numbered(int rows) {
    StringTable table(2, 0);
    for (int row = 0; row < rows; ++row)
        table.AppendRow({QString::number(row), "r" + QString::number(row)});
    return table;
}

std::vector<QString> FirstColumn(const StringTable& table) {
    std::vector<QString> cells;
    for (int row = 0; row < table.RowCount(); ++row)
        cells.push_back(table.Cell(0, row));
    return cells;
}
} // namespace

TEST(StringTable, ViewsShowTheSourceRowsAndAreWrittenApart) {
    StringTable source = Numbered(5);
    StringTable view;
    view.ViewRowsOf(source, {4, 1, 3});
    StringTable inner;
    // Inner's indexes are positions in view, not in source: positions 2 and 0 of {4, 1, 3} resolve
    // to source rows 3 and 4.
    inner.ViewRowsOf(view, {2, 0});
    EXPECT_EQ(view.ColCount(), 2);
    EXPECT_EQ(FirstColumn(view), (std::vector<QString>{"4", "1", "3"}));
    EXPECT_EQ(FirstColumn(inner), (std::vector<QString>{"3", "4"}));
    EXPECT_EQ(inner.Row(1), (std::vector<QString>{"4", "r4"}));

    // Writing view changes only view: source is untouched and inner, which shows the same row,
    // still reads "r4".
    view.SetCell(1, 0, "changed");
    EXPECT_EQ(source, Numbered(5));
    EXPECT_EQ(inner.Cell(1, 1), "r4");
    EXPECT_EQ(view.Cell(1, 0), "changed");

    // Later changes to source, including deleting and refilling it, do not move or alter the rows
    // the views show.
    source.SetCell(0, 3, "x");
    source.DeleteRow(0);
    EXPECT_EQ(FirstColumn(view), (std::vector<QString>{"4", "1", "3"}));
    EXPECT_EQ(FirstColumn(inner), (std::vector<QString>{"3", "4"}));

    source.Clear();
    source.AppendRow({"new", ""});
    source.SetRowCount(6);
    EXPECT_EQ(FirstColumn(view), (std::vector<QString>{"4", "1", "3"}));
    EXPECT_EQ(FirstColumn(inner), (std::vector<QString>{"3", "4"}));

    // A view written in shape keeps its rows and becomes a table of its own.
    inner.AppendRow({"5", "r5"});
    // After the append inner holds 3, 4, 5; deleting its row 0 leaves 4 and 5, while view keeps
    // its own three rows.
    inner.DeleteRow(0);
    EXPECT_EQ(FirstColumn(inner), (std::vector<QString>{"4", "5"}));
    EXPECT_EQ(FirstColumn(view), (std::vector<QString>{"4", "1", "3"}));
}

TEST(StringTable, ATableMayViewItselfAndBeCopied) {
    StringTable table = Numbered(4);
    table.ViewRowsOf(table, {3, 1, 0});
    // The second call works on the table's current rows: positions 2 and 0 of {3, 1, 0} give
    // source rows 0 and 3.
    table.ViewRowsOf(table, {2, 0});
    EXPECT_EQ(FirstColumn(table), (std::vector<QString>{"0", "3"}));

    StringTable copy = table;
    copy.SetCell(0, 1, "changed");
    copy.SetColCount(3);
    EXPECT_EQ(FirstColumn(table), (std::vector<QString>{"0", "3"}));
    EXPECT_EQ(table.ColCount(), 2);
    EXPECT_EQ(copy.Row(1), (std::vector<QString>{"changed", "r3", ""}));

    // Clearing the table leaves the copy's rows, including its changed cell, as they were.
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(FirstColumn(copy), (std::vector<QString>{"0", "changed"}));
}

TEST(StringTable, CellsWrittenAnywhereKeepTheirNeighboursAndTheirText) {
    StringTable table = Numbered(4);
    table.SetCell(1, 1, "a much longer cell than before");
    table.SetCell(1, 2, "");
    table.SetCell(0, 0, "\u0103\u0219\u021b \u00ee\u00e2");
    // A byte-order mark that starts a cell is part of it.
    table.SetCell(0, 3, "\uFEFFbom");
    table.DeleteRow(2);
    table.AppendRowUtf8({"7", "\xC8\x9B"});
    // After row 2 is deleted the rows below shift up, and the table may be its own source: its row
    // 0 is appended as row 4.
    table.AppendRowOf(table, 0);
    EXPECT_EQ(table.Row(0), (std::vector<QString>{"\u0103\u0219\u021b \u00ee\u00e2", "r0"}));
    EXPECT_EQ(table.Row(1), (std::vector<QString>{"1", "a much longer cell than before"}));
    EXPECT_EQ(table.Row(2), (std::vector<QString>{"\uFEFFbom", "r3"}));
    EXPECT_EQ(table.Row(3), (std::vector<QString>{"7", "\u021b"}));
    EXPECT_EQ(table.Row(4), table.Row(0));
    EXPECT_EQ(table.RowCount(), 5);
}

TEST(StringTable, AViewKeepingOnlyItsRowsHoldsThemApartFromTheSource) {
    StringTable source = Numbered(6);
    StringTable view;
    view.ViewRowsOf(source, {5, 1, 2, 3, 0});
    view.KeepOnlyShownRows();
    // Once it keeps only its shown rows, the view outlives its source: with source replaced by an
    // empty table, the five rows can still be read and written.
    source = StringTable();
    EXPECT_EQ(FirstColumn(view), (std::vector<QString>{"5", "1", "2", "3", "0"}));
    EXPECT_EQ(view.Row(3), (std::vector<QString>{"3", "r3"}));
    view.SetCell(1, 1, "x");
    EXPECT_EQ(view.Row(1), (std::vector<QString>{"1", "x"}));
}
