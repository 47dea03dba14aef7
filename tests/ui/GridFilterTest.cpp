#include "common/GridFilter.h"
#include "common/StringTable.h"

#include <gtest/gtest.h>

namespace {
// Catalogue-like rows: ItemId, name, stock, row number, side.
StringTable Catalogue() {
    StringTable table(5, 0);
    table.AppendRow({"10452", "Lentila AR 1.5", "12", "0", "L"});
    table.AppendRow({"10453", "lentila ar 1.6", "0", "1", "R"});
    table.AppendRow({"20001", "ȘIRET Blue", "3", "2", ""});
    table.AppendRow({"20002", "șiret blue", "7", "3", ""});
    table.AppendRow({"20003", "Siret Clear", "104", "4", ""});
    table.AppendRow({"30000", "Rama 30000", "5", "5", ""});
    table.AppendRow({"30001", "Blue ", "", "6", "L"});
    return table;
}

std::vector<int> RowNumbers(const StringTable& table) {
    std::vector<int> rows;
    for (int row = 0; row < table.RowCount(); ++row)
        rows.push_back(table.Cell(3, row).toInt());
    return rows;
}
} // namespace

TEST(GridFilter, KeepsMatchingRowsInSourceOrder) {
    struct Case {
        const char* term;
        std::vector<int> rows;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6}},
        {"lentila", {0, 1}},
        {"LENTILA AR", {0, 1}},
        {"nTiLa", {0, 1}},
        // Only A-Z fold: diacritics match themselves, in their own case only.
        {"Ș", {2}},
        {"ș", {3}},
        {"ȘIRET", {2}},
        {"siret", {4}},
        // Digits find rows by any column: id, stock, row number.
        {"104", {0, 1, 4}},
        {"1045", {0, 1}},
        {"6", {1, 6}},
        // Matching in several columns copies the row once.
        {"30000", {5}},
        // Blanks are significant and nothing is trimmed.
        {"blue ", {6}},
        {" blue", {2, 3}},
        {"clear ", {}},
        {"l", {0, 1, 2, 3, 4, 6}},
        {"nowhere", {}},
        {"1.5", {0}},
    };
    const StringTable source = Catalogue();
    for (const auto& c : cases) {
        StringTable dest(5, 3);
        dest.SetCell(0, 0, "stale");
        QString error;
        ASSERT_TRUE(FilterStringTable(QString::fromUtf8(c.term), &dest, &source, &error));
        EXPECT_EQ(RowNumbers(dest), c.rows) << c.term;
        for (int row = 0; row < dest.RowCount(); ++row)
            EXPECT_EQ(dest.Row(row), source.Row(dest.Cell(3, row).toInt())) << c.term;
    }
    EXPECT_EQ(source, Catalogue());
}

TEST(GridFilter, EmptySourceGivesEmptyTarget) {
    const StringTable source(5, 0);
    for (const char* term : {"", "a"}) {
        StringTable dest = Catalogue();
        ASSERT_TRUE(FilterStringTable(term, &dest, &source));
        EXPECT_EQ(dest.RowCount(), 0) << term;
        EXPECT_EQ(dest.ColCount(), 5) << term;
    }
}

TEST(GridFilter, TargetMayBeTheSourceOrWider) {
    StringTable table = Catalogue();
    ASSERT_TRUE(FilterStringTable("blue", &table, &table));
    EXPECT_EQ(RowNumbers(table), (std::vector<int>{2, 3, 6}));

    const StringTable source = Catalogue();
    StringTable wide(7, 0);
    ASSERT_TRUE(FilterStringTable("rama", &wide, &source));
    ASSERT_EQ(wide.RowCount(), 1);
    EXPECT_EQ(wide.ColCount(), 7);
    EXPECT_EQ(wide.Cell(1, 0), "Rama 30000");
    EXPECT_EQ(wide.Cell(6, 0), "");
}

TEST(GridFilter, MissingTableChangesNothing) {
    const StringTable source = Catalogue();
    StringTable dest(5, 2);
    dest.SetCell(0, 1, "kept");
    const StringTable before = dest;
    QString error;
    EXPECT_FALSE(FilterStringTable("a", nullptr, nullptr, &error));
    EXPECT_EQ(error, "No source is defined");
    EXPECT_FALSE(FilterStringTable("a", &dest, nullptr, &error));
    EXPECT_EQ(error, "No source is defined");
    EXPECT_EQ(dest, before);
    EXPECT_FALSE(FilterStringTable("a", nullptr, &source, &error));
    EXPECT_EQ(error, "No dest is defined");
}

// Long cells take the eight-at-a-time scan; a match must be found at every offset, across the
// block edges and in the tail, and neither a near miss nor text past the cell's end may count.
TEST(GridFilter, FindsTermsAtEveryOffsetOfLongCells) {
    auto fold = [](QString text) {
        for (QChar& c : text)
            if (c >= 'A' && c <= 'Z')
                c = QChar(c.unicode() + 32);
        return text;
    };
    const QString filler = QString::fromUtf8("xȘy-ș 0").repeated(8);
    for (const char* raw : {"Ab", "aB3", "SPH -2", "Lentila organica 1.67", "ȘiReT"}) {
        const QString term = QString::fromUtf8(raw);
        const FoldedSearchTerm folded(term);
        for (int length = term.size(); length <= 40; ++length) {
            for (int at = 0; at + term.size() <= length; ++at) {
                QString cell = filler.left(length);
                cell.replace(at, term.size(), term.toUpper());
                // Spoil the last character: now only the reference says whether it matches.
                QString spoiled = cell;
                spoiled[at + term.size() - 1] = QChar(u'#');
                EXPECT_TRUE(folded.FoundIn(cell) == fold(cell).contains(fold(term)))
                    << raw << " at " << at << " in " << length;
                EXPECT_TRUE(folded.FoundIn(spoiled) == fold(spoiled).contains(fold(term)))
                    << raw << " spoiled at " << at << " in " << length;
                // A view that ends inside the term: what lies beyond its end must not count.
                const QStringView cut = QStringView(cell).first(at + term.size() - 1);
                EXPECT_TRUE(folded.FoundIn(cut) == fold(cut.toString()).contains(fold(term)))
                    << raw << " cut at " << at << " in " << length;
            }
        }
    }
}
