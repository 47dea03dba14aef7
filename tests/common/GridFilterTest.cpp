// The grid filter: the rows whose cells hold the term, its folded search text and copies.
#include "common/GridFilter.h"
#include "common/StringTable.h"
#include "tools/devgateway/SampleData.h"

#include <gtest/gtest.h>

#include <random>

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

QString FoldAsciiOnly(QString text) {
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return text;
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
    const auto fold = FoldAsciiOnly;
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

namespace {
// The plain rule: a row is kept when any one of its cells contains the term.
std::vector<int> RowsByCells(const StringTable& table, const QString& term) {
    const QString folded = FoldAsciiOnly(term);
    std::vector<int> rows;
    for (int row = 0; row < table.RowCount(); ++row)
        for (int col = 0; col < table.ColCount(); ++col)
            if (FoldAsciiOnly(table.Cell(col, row)).contains(folded)) {
                rows.push_back(row);
                break;
            }
    return rows;
}

const QString Nul(QChar(u'\0'));

// Mostly short cells over a few letters in both cases (ASCII and not), blanks and the NUL the
// folded text puts between cells; some cells empty.
QString RandomText(std::mt19937& random, int maxLength) {
    static const QString letters = QString::fromUtf8("aAbBăĂ ") + Nul;
    const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
    QString text;
    for (int k = 0; k < length; ++k)
        text += letters[std::uniform_int_distribution<int>(0, letters.size() - 1)(random)];
    return text;
}

StringTable RandomTable(std::mt19937& random) {
    const int cols = std::uniform_int_distribution<int>(1, 4)(random);
    const int rows = std::uniform_int_distribution<int>(0, 12)(random);
    StringTable table(cols, 0);
    for (int row = 0; row < rows; ++row) {
        std::vector<QString> cells;
        for (int col = 0; col < cols; ++col)
            cells.push_back(RandomText(random, col == 0 ? 12 : 4));
        table.AppendRow(std::move(cells));
    }
    return table;
}
} // namespace

// The folded text is a shortcut for the cell-by-cell rule and must never give other rows.
TEST(GridFilter, SearchTextKeepsTheRowsTheCellsDo) {
    std::mt19937 random(20261216);
    std::vector<StringTable> tables;
    // Terms that exist only across two neighbouring cells must not be found there.
    StringTable split(3, 0);
    split.AppendRow({"xa", "by", "Ă"});
    split.AppendRow({"", "ă", "a" + Nul + "b"});
    split.AppendRow({"A", "", "B"});
    tables.push_back(split);
    for (int k = 0; k < 300; ++k)
        tables.push_back(RandomTable(random));

    for (StringTable& source : tables) {
        AttachSearchText(source);
        std::vector<QString> terms = {"",
                                      "a",
                                      "A",
                                      "B",
                                      " ",
                                      "ab",
                                      "AB",
                                      "xab",
                                      "ya",
                                      "aB",
                                      "a b",
                                      QString::fromUtf8("ă"),
                                      QString::fromUtf8("Ă"),
                                      QString::fromUtf8("ăa"),
                                      QString::fromUtf8("aĂ"),
                                      Nul,
                                      "a" + Nul + "b",
                                      QString(40, u'a')};
        for (int k = 0; k < 6; ++k)
            terms.push_back(RandomText(random, 3));
        // The end of one cell joined to the start of the next, and a whole cell.
        for (int row = 0; row < source.RowCount(); row += 3) {
            const std::vector<QString>& cells = source.Row(row);
            terms.push_back(cells.front());
            for (size_t col = 0; col + 1 < cells.size(); ++col)
                terms.push_back(cells[col].right(2) + cells[col + 1].left(2));
        }
        ASSERT_TRUE(source.SearchText());
        for (const QString& term : terms) {
            const std::vector<int> expected = RowsByCells(source, term);
            const QString shown = QString(term).replace(Nul, "\\0");
            if (!term.contains(Nul)) {
                std::vector<int> found;
                ASSERT_TRUE(source.SearchText()->Search(FoldedSearchTerm(term), found));
                EXPECT_EQ(found, expected) << shown.toStdString();
            }
            for (int destCols : {source.ColCount(), source.ColCount() + 1}) {
                StringTable dest(destCols, 2);
                ASSERT_TRUE(FilterStringTable(term, &dest, &source));
                ASSERT_EQ(dest.RowCount(), int(expected.size())) << shown.toStdString();
                for (size_t k = 0; k < expected.size(); ++k)
                    for (int col = 0; col < destCols; ++col)
                        EXPECT_EQ(dest.Cell(col, int(k)),
                                  col < source.ColCount() ? source.Cell(col, expected[k]) : "")
                            << shown.toStdString() << " row " << k;
            }
        }
    }
}

// A filter's result shows the source's rows; from then on each side is written on its own, and
// the source's search text never outlives a change to its cells.
TEST(GridFilter, ResultAndSourceAreWrittenApart) {
    StringTable source = Catalogue();
    AttachSearchText(source);
    StringTable blue(5, 0);
    ASSERT_TRUE(FilterStringTable("blue", &blue, &source));
    ASSERT_EQ(RowNumbers(blue), (std::vector<int>{2, 3, 6}));

    // Filtering the result again still names the source's rows.
    StringTable narrowed(5, 0);
    ASSERT_TRUE(FilterStringTable("ș", &narrowed, &blue));
    EXPECT_EQ(RowNumbers(narrowed), (std::vector<int>{3}));

    blue.SetCell(1, 0, "changed");
    EXPECT_EQ(source, Catalogue());
    EXPECT_EQ(narrowed.Cell(1, 0), QString::fromUtf8("șiret blue"));

    source.SetCell(1, 3, "Rama verde");
    EXPECT_EQ(narrowed.Cell(1, 0), QString::fromUtf8("șiret blue"));
    EXPECT_EQ(blue.Cell(1, 1), QString::fromUtf8("șiret blue"));
    // The changed cell is what the next filter sees, not the text folded before.
    StringTable dest(5, 0);
    ASSERT_TRUE(FilterStringTable("verde", &dest, &source));
    EXPECT_EQ(RowNumbers(dest), (std::vector<int>{3}));
    ASSERT_TRUE(FilterStringTable("blue", &dest, &source));
    EXPECT_EQ(RowNumbers(dest), (std::vector<int>{2, 6}));

    // Refilled with as many rows as before, the source still shows only its new cells.
    AttachSearchText(source);
    source.Clear();
    for (int row = 0; row < 7; ++row)
        source.AppendRow({"", "Rama", "", QString::number(row), ""});
    ASSERT_TRUE(FilterStringTable("blue", &dest, &source));
    EXPECT_EQ(dest.RowCount(), 0);
    EXPECT_EQ(RowNumbers(blue), (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(blue.Cell(1, 0), "changed");
    EXPECT_EQ(blue.Cell(1, 2), "Blue ");
}

// A copy keeps the search text of the rows it shares, and writing either side drops only its own.
TEST(GridFilter, CopiesKeepTheirOwnSearchText) {
    StringTable original = Catalogue();
    AttachSearchText(original);
    StringTable copy = original;
    copy.SetCell(1, 5, "Blue frame");
    copy.DeleteRow(0);

    StringTable dest(5, 0);
    ASSERT_TRUE(FilterStringTable("blue", &dest, &copy));
    EXPECT_EQ(RowNumbers(dest), (std::vector<int>{2, 3, 5, 6}));
    ASSERT_TRUE(FilterStringTable("blue", &dest, &original));
    EXPECT_EQ(RowNumbers(dest), (std::vector<int>{2, 3, 6}));
    ASSERT_TRUE(FilterStringTable("lentila", &dest, &copy));
    EXPECT_EQ(RowNumbers(dest), (std::vector<int>{1}));
    EXPECT_EQ(original, Catalogue());
}

namespace {
using Utf8Rows = std::vector<std::vector<std::string>>;

std::shared_ptr<const FoldedRows> BuildFolded(const Utf8Rows& rows) {
    FoldedRows::Builder builder;
    builder.Reserve(int(rows.size()), 64 * rows.size());
    for (const std::vector<std::string>& row : rows) {
        const std::vector<std::string_view> cells(row.begin(), row.end());
        builder.AddRow(cells.data(), int(cells.size()));
    }
    return builder.Finish();
}

// The sample catalogue's lenses as the product search holds them: id, name, stock, row, side.
Utf8Rows SampleCatalogue(int count) {
    Utf8Rows rows;
    for (const SampleProduct& p : SampleData::WithProducts(count).products)
        rows.push_back({p.itemId, p.name, p.stock, std::to_string(rows.size()), p.side});
    return rows;
}

// Cells over ASCII in both cases, digits, blanks and Romanian letters on both sides of 255, with
// some empty, some longer than a vector, and a few edge cells: the units either side of 255, a
// byte-order mark, a character beyond 16 bits and sequences that are not UTF-8.
Utf8Rows RandomCatalogue(std::mt19937& random) {
    static const std::vector<std::string> pieces = {"a", "A", "b", "B", "z", "Z", "0", "1", "9",
                                                    " ", "ă", "Ă", "ș", "Ș", "ț", "î", "Î", "â"};
    static const std::vector<std::string> edges = {"ÿ",
                                                   "Ā",
                                                   "\xEF\xBB\xBF"
                                                   "a",
                                                   "😀",
                                                   "a\xC3",
                                                   "\xFF"
                                                   "b",
                                                   "\xE2\x82"
                                                   "A",
                                                   "\xC0\xAF"};
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Utf8Rows rows(size_t(pick(40)));
    const int cols = 1 + pick(4);
    for (std::vector<std::string>& row : rows)
        for (int col = 0; col < cols; ++col) {
            std::string cell;
            const int length = pick(3) == 0 ? pick(70) : pick(6);
            for (int k = 0; k < length; ++k)
                cell += pick(30) == 0 ? edges[size_t(pick(int(edges.size())))]
                                      : pieces[size_t(pick(int(pieces.size())))];
            row.push_back(cell);
        }
    return rows;
}
} // namespace

// The folded rows, however they were built, give the rows a cell-by-cell search gives, in order.
TEST(GridFilter, FoldedRowsFindWhatTheCellsHold) {
    std::mt19937 random(7031);
    std::vector<Utf8Rows> catalogues = {SampleCatalogue(1500), {}, {{}, {""}, {"", "ț"}}};
    for (int k = 0; k < 150; ++k)
        catalogues.push_back(RandomCatalogue(random));
    for (const Utf8Rows& catalogue : catalogues) {
        std::vector<std::vector<QString>> decoded;
        StringTable table(catalogue.empty() ? 0 : int(catalogue.back().size()), 0);
        for (const std::vector<std::string>& row : catalogue) {
            decoded.emplace_back();
            for (const std::string& cell : row)
                decoded.back().push_back(TextOfUtf8(cell));
            if (int(row.size()) == table.ColCount())
                table.AppendRow(decoded.back());
        }
        // Long and one-unit terms, terms beyond 255, and pieces of the cells: whole, at their
        // start, at their end and across the end of one and the start of the next.
        std::vector<QString> terms = {"a",
                                      "Z",
                                      "1",
                                      " ",
                                      "ă",
                                      "ț",
                                      "â",
                                      "ÿ",
                                      "Ā",
                                      "Sph",
                                      "HMC Blue",
                                      "Progresiva 1.67 Foto",
                                      "110",
                                      "Subțire",
                                      "ușoară",
                                      "Ușoară",
                                      "Câmp Larg",
                                      "Înalt Indice",
                                      "😀",
                                      QString(QChar(0xFFFD)),
                                      QString(90, u'a'),
                                      "",
                                      "\uFEFFa"};
        for (size_t row = 0; row < decoded.size(); row += 1 + decoded.size() / 12) {
            const std::vector<QString>& cells = decoded[row];
            for (size_t col = 0; col < cells.size(); ++col) {
                terms.push_back(cells[col]);
                terms.push_back(cells[col].left(3));
                terms.push_back(cells[col].right(2));
                if (col + 1 < cells.size())
                    terms.push_back(cells[col].right(2) + cells[col + 1].left(2));
            }
        }
        const std::shared_ptr<const FoldedRows> built = BuildFolded(catalogue);
        const FoldedRows fromTable(table);
        ASSERT_EQ(built->RowCount(), int(catalogue.size()));
        for (const QString& term : terms) {
            const FoldedSearchTerm folded(term);
            std::vector<int> expected;
            for (size_t row = 0; row < decoded.size(); ++row)
                if (std::any_of(decoded[row].begin(), decoded[row].end(),
                                [&](const QString& cell) { return folded.FoundIn(cell); }))
                    expected.push_back(int(row));
            std::vector<int> found = {-1};
            ASSERT_TRUE(built->Search(folded, found)) << term.toStdString();
            expected.insert(expected.begin(), -1); // what was there before stays first
            EXPECT_EQ(found, expected) << term.toStdString();
            if (table.RowCount() == int(catalogue.size())) {
                found = {-1};
                ASSERT_TRUE(fromTable.Search(folded, found));
                EXPECT_EQ(found, expected) << "from the table: " << term.toStdString();
            }
        }
        // A term holding the separator cannot be told from the end of a cell.
        std::vector<int> found;
        EXPECT_FALSE(built->Search(FoldedSearchTerm("a" + Nul), found));
        EXPECT_FALSE(built->Search(FoldedSearchTerm(Nul), found));
        EXPECT_TRUE(found.empty());
    }
}
