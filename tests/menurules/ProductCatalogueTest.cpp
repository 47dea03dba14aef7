// The product catalogue read from a product reply: its rows, barcode and product lists and search
// hits against lists made value by value from the same reply.
#include "shell/ReferenceData.h"
#include "shell/StockRule.h"
#include "state/AppState.h"

#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "common/GridFilter.h"
#include "tools/devgateway/DevGateway.h"

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The lists as they were made before the catalogue was held in columns: one QString per value.
struct ValueByValue {
    // Each row holds value 0, value 2, the stock cell of value 5, the row's own number and value
    // 6, in the order the catalogue rows are compared.
    std::vector<std::vector<QString>> rows;
    QStringList barcodes;
    QStringList products;
};

// Builds the reference by reading the reply into a GatewayReply and taking each value as its own
// QString.
ValueByValue ReadValueByValue(const std::string& text) {
    const GatewayReply reply = GatewayReply::Read(text, kProductRowValues);
    ValueByValue lists;
    for (int row = 0; row < reply.RowCount(); ++row) {
        lists.rows.push_back({reply.Value(row, 0), reply.Value(row, 2),
                              StockCell(reply.Value(row, 5)), QString::number(row),
                              reply.Value(row, 6)});
        // The barcode is value 4, and the product joins values 0 and 2 through CodedItem.
        lists.barcodes.append(reply.Value(row, 4));
        lists.products.append(CodedItem(reply.Value(row, 0), reply.Value(row, 2)));
    }
    return lists;
}

// A row is found when any of its cells holds the folded term, including the row-number cell.
std::vector<int> RowsHolding(const std::vector<std::vector<QString>>& rows, const QString& term) {
    const FoldedSearchTerm folded(term);
    std::vector<int> found;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (std::any_of(rows[row].begin(), rows[row].end(),
                        [&](const QString& cell) { return folded.FoundIn(cell); }))
            found.push_back(row);
    return found;
}

// Filters the catalogue into a new table and maps each kept row back to its source through the row
// number in column 3.
std::vector<int> SearchedRows(const StringTable& catalogue, const QString& term) {
    StringTable found;
    FilterStringTable(term, &found, &catalogue);
    std::vector<int> rows;
    for (int row = 0; row < found.RowCount(); ++row)
        rows.push_back(found.Cell(3, row).toInt());
    return rows;
}

// The three outputs FillProductRows writes, plus whether its exchange reported success.
struct Catalogue {
    StringTable table{kProductCatalogueColumns, 0};
    TextList barcodes;
    CodedItemList products;
    bool success = false;
};

// The exchange is given no address; its Success flag afterwards tells whether the reply was read.
Catalogue Fill(std::string text) {
    Catalogue catalogue;
    GatewayExchange exchange{QString()};
    FillProductRows(exchange, std::move(text), catalogue.table, catalogue.barcodes,
                    catalogue.products);
    catalogue.success = exchange.Success();
    return catalogue;
}

// Compares every row, the barcode and product lists, and the rows each term finds against the
// value-by-value reference.
void ExpectSameAsValueByValue(const std::string& text, const QStringList& terms) {
    const ValueByValue expected = ReadValueByValue(text);
    const Catalogue catalogue = Fill(text);
    ASSERT_EQ(catalogue.table.RowCount(), static_cast<int>(expected.rows.size()));
    for (int row = 0; row < catalogue.table.RowCount(); ++row)
        ASSERT_EQ(catalogue.table.Row(row), expected.rows[row]) << "row " << row;
    EXPECT_EQ(catalogue.barcodes.ToStringList(), expected.barcodes);
    EXPECT_EQ(catalogue.products.ToStringList(), expected.products);
    ASSERT_TRUE(catalogue.table.SearchText());
    for (const QString& term : terms)
        EXPECT_EQ(SearchedRows(catalogue.table, term), RowsHolding(expected.rows, term))
            << term.toStdString();
}

// A product reply of random rows: escapes, letters with and without diacritics, numbers, blanks,
// byte-order marks and values that are not strings.
std::string RandomProductReply(unsigned seed, int rows) {
    // Seeded, so a seed always gives the same reply and a failure can be rerun.
    std::mt19937 random(seed);
    static const char* const kPieces[] = {
        "Lentila", "SPH",     "cyl",  "\\u0103", "\\u0219", "\\u021b", "\xC3\xAE", "\xC3\xA2",
        "\\\"",    "\\\\",    "\\n",  " ",       "1.67",    "HMC",     "\\u00e9",  "\xEF\xBB\xBF",
        "AR",      "\\u0000", "Foto", "-0.25",   ".",       ";"};
    auto text = [&] {
        std::string value = "\"";
        // Zero to four pieces, so empty strings occur.
        for (int n = random() % 5; n > 0; --n)
            value += kPieces[random() % std::size(kPieces)];
        return value + "\"";
    };
    std::string reply = "[";
    for (int row = 0; row < rows; ++row) {
        reply += row ? ",[" : "[";
        for (int position = 0; position < kProductRowValues; ++position) {
            if (position)
                reply += ',';
            // Of six outcomes: one is an integer from -50 to 99949, one a fixed decimal, one null
            // or true, and the other three a random string.
            switch (random() % 6) {
            case 0:
                reply += std::to_string(static_cast<int>(random() % 100000) - 50);
                break;
            case 1:
                reply += "12.500";
                break;
            case 2:
                reply += random() % 2 ? "null" : "true";
                break;
            default:
                reply += text();
            }
        }
        reply += ']';
    }
    return reply + "]";
}

} // namespace

TEST(ProductCatalogue, HoldsWhatTheValuesSayOnTheSampleAndOnRandomReplies) {
    // The development gateway serves generated sample data with 3000 products, giving a realistic
    // reply.
    DevGateway gateway(SampleData::WithProducts(3000));
    ASSERT_TRUE(gateway.Start());
    GatewayExchange exchange(QString::fromStdString(gateway.Address()));
    const std::string sample = exchange.Get("produs", {{"UserId", "101"}}, true);
    ASSERT_TRUE(exchange.Success());
    const QStringList terms{"Sph",     "HMC Blue", "Progresiva 1.67 Foto",
                            "110000",  "1",        "a",
                            "\u0103",  "\u00ee",   "L",
                            "Lentila", "zzz",      ".5",
                            " "};
    ExpectSameAsValueByValue(sample, terms);
    const QStringList randomTerms{"a",    "SPH",  "\u0219", "\u00e2",      "\"",   "\\",
                                  "\n",   "1",    "-0.25",  "\uFEFF",      "Foto", "ae",
                                  "null", "true", ";",      "\u0103\u021b"};
    // Six seeds of 400 rows each, searched with terms aimed at the random pieces.
    for (unsigned seed = 1; seed <= 6; ++seed)
        ExpectSameAsValueByValue(RandomProductReply(seed, 400), randomTerms);
}

TEST(ProductCatalogue, KeepsTheRowsBeforeABadRowAndTheOldRowsForAnUnreadableReply) {
    // A well-formed row; its expected catalogue row is checked at the end of each kept case.
    const std::string good = R"(["1","c","Lentila A","g","5941","2.000","L"])";
    // Rows read before the first bad one are kept and the call fails. When not even the first row
    // can be read, the earlier catalogue stays untouched.
    struct Case {
        const char* name;
        std::string reply;
        int rows; // -1: the old catalogue stays
        bool success;
    } const cases[] = {
        {"whole", "[" + good + "," + good + "]", 2, true},
        {"short row third", "[" + good + "," + good + R"(,["1","2"]])", 2, false},
        {"object second", "[" + good + R"(,{"a":1}])", 1, false},
        {"bad first row", R"([["1"]])", -1, false},
        {"not JSON", "<html>", -1, false},
        {"empty", "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue;
        // An earlier row, to tell a kept old catalogue from a replaced one.
        catalogue.table.AppendRow({"old", "Vechi", "0", "0", ""});
        GatewayExchange exchange{QString()};
        FillProductRows(exchange, std::string(c.reply), catalogue.table, catalogue.barcodes,
                        catalogue.products);
        EXPECT_EQ(exchange.Success(), c.success);
        if (c.rows < 0) {
            EXPECT_EQ(catalogue.table.Cell(0, 0), "old");
            EXPECT_TRUE(catalogue.barcodes.isEmpty() && catalogue.products.isEmpty());
            continue;
        }
        EXPECT_EQ(catalogue.table.RowCount(), c.rows);
        EXPECT_EQ(catalogue.barcodes.size(), c.rows);
        EXPECT_EQ(catalogue.products.size(), c.rows);
        // In the last kept row, the number column equals its index c.rows - 1, and the stock
        // "2.000" reads as "2".
        EXPECT_EQ(catalogue.products.at(c.rows - 1), "1.Lentila A");
        EXPECT_EQ(catalogue.table.Row(c.rows - 1),
                  (std::vector<QString>{"1", "Lentila A", "2", QString::number(c.rows - 1), "L"}));
    }
}
