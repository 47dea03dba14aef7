#include "common/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, CopiesAndSharedRowsAreWrittenApart) {
    StringTable source(2, 0);
    source.AppendRow({"1", "Lentila"});
    source.AppendRow({"2", "Rama"});

    StringTable copy = source;
    StringTable picked(2, 0);
    picked.AppendRowOf(source, 1);
    copy.SetCell(1, 0, "changed");
    picked.SetCell(0, 0, "9");
    source.SetCell(1, 1, "Rama noua");
    source.SetColCount(3);

    EXPECT_EQ(source.Row(0), (std::vector<QString>{"1", "Lentila", ""}));
    EXPECT_EQ(source.Row(1), (std::vector<QString>{"2", "Rama noua", ""}));
    EXPECT_EQ(copy.Row(0), (std::vector<QString>{"1", "changed"}));
    EXPECT_EQ(copy.Row(1), (std::vector<QString>{"2", "Rama"}));
    EXPECT_EQ(picked.Row(0), (std::vector<QString>{"9", "Rama"}));

    // A row taken into a table of another width is fitted to it.
    StringTable narrow(1, 0);
    narrow.AppendRowOf(source, 0);
    EXPECT_EQ(narrow.Row(0), (std::vector<QString>{"1"}));
}

TEST(StringTable, EqualityComparesCells) {
    StringTable a(2, 1);
    a.SetCell(0, 0, "x");
    StringTable b(2, 0);
    b.AppendRow({"x", ""});
    EXPECT_EQ(a, b);
    b.SetCell(1, 0, "y");
    EXPECT_NE(a, b);
    EXPECT_NE(StringTable(2, 1), StringTable(3, 1));
    EXPECT_NE(StringTable(2, 1), StringTable(2, 2));
}
