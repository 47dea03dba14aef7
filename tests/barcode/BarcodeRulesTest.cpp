// The barcode rules: looking a code up in the catalogue and adding its product to the order.
#include "orders/BarcodeRules.h"

#include "common/StringTable.h"

#include <gtest/gtest.h>

#include "support/QStringPrint.h"

namespace {

using Line = std::vector<QString>;

// ItemId, name, stock, row number, side code; with each product's barcode text.
const Line kProducts[] = {
    {"100", "Lentila A", "5", "0", ""},  {"101", "Lentila B", "2", "1", " l "},
    {"102", "Lentila C", "0", "2", "r"}, {"103", "Lentila D", "7", "3", "R"},
    {"104", "Lentila E", "1", "4", "L"},
};
// Index i pairs with kProducts[i]. Entry 1 holds two codes. Entry 3 repeats entry 0's code, so a
// search that stops at the first match never reaches product 103 through it. Entry 5 lies past the
// 5 catalogue rows.
const QStringList kBarcodes{"5941000000017", "5941000000024;4006789000019", "5941000000031",
                            "5941000000017", "LX-55a",
                            // no catalogue row behind this one
                            "9999"};

// Five columns, matching kProducts: itemId, name, stock, row number, side code.
StringTable Catalogue() {
    StringTable catalogue(5, 0);
    for (const Line& product : kProducts)
        catalogue.AppendRow(product);
    return catalogue;
}

// Six columns in the order-line layout used below: itemId, name, quantity, side, catalogue row,
// stock.
StringTable Order(const std::vector<Line>& lines) {
    StringTable order(6, 0);
    for (const Line& line : lines)
        order.AppendRow(line);
    return order;
}

std::vector<Line> Lines(const StringTable& order) {
    std::vector<Line> lines;
    for (int row = 0; row < order.RowCount(); ++row)
        lines.push_back(order.Row(row));
    return lines;
}

// The expected order lines. "N/A" is the side outside fitting mode, and the last two cells copy
// the product's catalogue row number and stock.
const Line A1N{"100", "Lentila A", "1", "N/A", "0", "5"};
const Line AStang{"100", "Lentila A", "1", "Stang", "0", "5"};
const Line ADrept{"100", "Lentila A", "1", "Drept", "0", "5"};
const Line BStang{"101", "Lentila B", "1", "Stang", "1", "2"};
const Line CDrept{"102", "Lentila C", "1", "Drept", "2", "0"};
const Line DDrept{"103", "Lentila D", "1", "Drept", "3", "7"};
// The scanned code is appended after the newline, so an empty code leaves this prefix alone.
const QString kNotFound = "Produsul cu BarCode-ul scanat nu a fost gasit...\n";
const QString kThirdArticle =
    "Atentie aceata comanda cu MONTAJ nu poate contine mai mult de doua articole....";

// One scenario: montaj selects the fitting rules, before is the starting order and after is the
// expected order once every code in codes has been scanned.
struct Case {
    const char* name;
    bool montaj;
    std::vector<Line> before;
    QStringList codes; // scanned in turn; the last one's outcome is checked
    std::vector<Line> after;
    ScanOutcome outcome;
    QString message; // for Failed: the start of the message
};

} // namespace

TEST(BarcodeRules, LooksUpAndAdds) {
    // A code matches when it is a case-sensitive part of any barcode text, and the first matching
    // index wins. For example "0017" finds index 0, not 3. In normal mode, side codes map '' to
    // "N/A", " l " to "Stang" and "r" to "Drept", and a repeat raises the first line of that
    // product. In fitting mode, a code without a side takes the side the existing line lacks, and
    // two lines refuse any further scan. The last three cases show that an empty, non-numeric or
    // 2147483647 quantity fails instead of growing.
    const Case cases[] = {
        {"first of two products sharing a barcode",
         false,
         {},
         {"5941000000017"},
         {A1N},
         ScanOutcome::Added,
         ""},
        {"part of a barcode text",
         false,
         {},
         {"4006789"},
         {{"101", "Lentila B", "1", "Stang", "1", "2"}},
         ScanOutcome::Added,
         ""},
        {"case counts", false, {}, {"LX-55A"}, {}, ScanOutcome::NotFound, kNotFound + "LX-55A"},
        {"the exact case is found",
         false,
         {},
         {"X-55a"},
         {{"104", "Lentila E", "1", "Stang", "4", "1"}},
         ScanOutcome::Added,
         ""},
        {"empty code", false, {A1N}, {""}, {A1N}, ScanOutcome::NotFound, kNotFound},
        {"an entry past the catalogue",
         false,
         {},
         {"9999"},
         {},
         ScanOutcome::NotFound,
         kNotFound + "9999"},
        {"normal: three scans give 3",
         false,
         {},
         {"0017", "0017", "0017"},
         {{"100", "Lentila A", "3", "N/A", "0", "5"}},
         ScanOutcome::Added,
         ""},
        {"normal: the first row of the product is raised",
         false,
         {A1N, CDrept, A1N},
         {"0017"},
         {{"100", "Lentila A", "2", "N/A", "0", "5"}, CDrept, A1N},
         ScanOutcome::Added,
         ""},
        {"normal sides from '', ' l ', 'r'",
         false,
         {},
         {"0017", "0024", "0031"},
         {A1N, {"101", "Lentila B", "1", "Stang", "1", "2"}, CDrept},
         ScanOutcome::Added,
         ""},
        {"fitting, empty order: R gives Drept",
         true,
         {},
         {"5941000000031"},
         {CDrept},
         ScanOutcome::Added,
         ""},
        {"fitting, empty order: no side code gives Stang",
         true,
         {},
         {"0017"},
         {AStang},
         ScanOutcome::Added,
         ""},
        {"fitting: A Stang then A adds A Drept",
         true,
         {{"100", "Lentila A", "1", "Stang", "0", "9"}},
         {"0017"},
         {{"100", "Lentila A", "1", "Stang", "0", "9"}, ADrept},
         ScanOutcome::Added,
         ""},
        {"fitting: A Drept then A adds A Stang",
         true,
         {ADrept},
         {"0017"},
         {ADrept, AStang},
         ScanOutcome::Added,
         ""},
        {"fitting: a side text is read trimmed, any case",
         true,
         {{"100", "x", "1", " stang ", "0", "5"}},
         {"0017"},
         {{"100", "x", "1", " stang ", "0", "5"}, ADrept},
         ScanOutcome::Added,
         ""},
        {"fitting: a second lens without side code takes the other side",
         true,
         {BStang},
         {"0017"},
         {BStang, ADrept},
         ScanOutcome::Added,
         ""},
        {"fitting: a second lens keeps its own side code",
         true,
         {CDrept},
         {"0024"},
         {CDrept, {"101", "Lentila B", "1", "Stang", "1", "2"}},
         ScanOutcome::Added,
         ""},
        {"fitting: two rows refuse another product",
         true,
         {AStang, DDrept},
         {"0024"},
         {AStang, DDrept},
         ScanOutcome::Refused,
         kThirdArticle},
        {"fitting: two rows refuse their own product too",
         true,
         {AStang, ADrept},
         {"0017"},
         {AStang, ADrept},
         ScanOutcome::Refused,
         kThirdArticle},
        {"fitting never raises a quantity",
         true,
         {},
         {"0031", "0031"},
         {CDrept, {"102", "Lentila C", "1", "Stang", "2", "0"}},
         ScanOutcome::Added,
         ""},
        {"an empty quantity cannot be raised",
         false,
         {{"100", "Lentila A", "", "N/A", "0", "5"}},
         {"0017"},
         {{"100", "Lentila A", "", "N/A", "0", "5"}},
         ScanOutcome::Failed,
         "Cantitate invalida: "},
        {"a quantity that is no number",
         false,
         {{"100", "Lentila A", "2x", "N/A", "0", "5"}},
         {"0017"},
         {{"100", "Lentila A", "2x", "N/A", "0", "5"}},
         ScanOutcome::Failed,
         "Cantitate invalida: "},
        {"the largest quantity cannot grow",
         false,
         {{"100", "Lentila A", "2147483647", "N/A", "0", "5"}},
         {"0017"},
         {{"100", "Lentila A", "2147483647", "N/A", "0", "5"}},
         ScanOutcome::Failed,
         "Cantitate invalida: "},
    };
    // Each case starts from a fresh order, and only the last scan's result is checked. Failed
    // messages are compared by prefix because what follows the prefix is not fixed by these cases.
    const StringTable catalogue = Catalogue();
    for (const Case& c : cases) {
        StringTable order = Order(c.before);
        ScanResult result;
        for (const QString& code : c.codes)
            result = AddScannedProduct(order, code, c.montaj, kBarcodes, catalogue);
        EXPECT_EQ(Lines(order), c.after) << c.name;
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        if (c.outcome == ScanOutcome::Failed)
            EXPECT_TRUE(result.message.startsWith(c.message))
                << c.name << ": " << result.message.toStdString();
        else
            EXPECT_EQ(result.message, c.message) << c.name;
    }
}

// The second argument bounds the search to that many catalogue rows. With 6 rows, "9999" is found
// at index 5; with 5 rows it is not. Rows beyond the list's end, or an empty list, give -1.
TEST(BarcodeRules, FindsOnlyWithinTheCatalogue) {
    EXPECT_EQ(FindBarcode(kBarcodes, 5, "0017"), 0);
    EXPECT_EQ(FindBarcode(kBarcodes, 6, "9999"), 5);
    EXPECT_EQ(FindBarcode(kBarcodes, 5, "9999"), -1);
    // A catalogue longer than the barcode list: the rows without an entry find nothing.
    EXPECT_EQ(FindBarcode(kBarcodes, 100, "777"), -1);
    EXPECT_EQ(FindBarcode({}, 5, "0017"), -1);
}
