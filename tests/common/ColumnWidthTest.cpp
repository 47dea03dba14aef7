// Column widths: trimmed cell lengths and the wider of the header and the longest cell.
#include "common/ColumnWidth.h"
#include "common/StringTable.h"

#include <gtest/gtest.h>

TEST(ColumnWidth, TrimsBlanksAndControlCharacters) {
    struct Case {
        QString text;
        int length;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {" ab ", 2},
        {"\tab\r\n", 2},
        {QString(QChar(0x01)) + "a b" + QChar(0x1F), 3},
        // Only characters up to U+0020 are trimmed: a no-break space stays.
        {QString(QChar(0xA0)) + "ab", 3},
        {QString::fromUtf8("Ștefan  "), 6},
        {QString::fromUtf8(" \xF0\x9F\x98\x80 "), 2}, // one character, two UTF-16 units
    };
    for (const auto& c : cases) {
        const QByteArray utf8 = c.text.toUtf8();
        EXPECT_EQ(TrimmedLength(c.text), c.length) << c.text.toStdString();
        EXPECT_EQ(TrimmedLength(std::string_view(utf8.constData(), size_t(utf8.size()))), c.length)
            << c.text.toStdString();
    }
}

TEST(ColumnWidth, LongerOfHeaderAndLongestTrimmedCell) {
    StringTable table(3, 0);
    table.AppendRow({"10452", "Lentila organica 1.5 AR Blue 65", " 12 "});
    table.AppendRow({"7", "Lentila", "1234567"});
    const QStringList headers{"ItemId", "Nume Lentila", "Cant", "Hidden"};
    // The fourth header has no column in the table: its header alone decides.
    EXPECT_EQ(AutoColumnWidths(table, headers), (std::vector<int>{72, 372, 84, 72}));

    const StringTable empty(3, 0);
    EXPECT_EQ(AutoColumnWidths(empty, {"ItemId", "", "Stoc"}), (std::vector<int>{72, 0, 48}));
    EXPECT_EQ(ColumnWidthFor(0, "IDXProdus"), 108);
}
