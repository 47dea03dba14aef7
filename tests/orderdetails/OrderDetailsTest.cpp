// The order details rules: the fitting offer, quantities, frames, shops, lines and the post.
#include "history/OrderDetails.h"
#include "orders/FrameTypes.h"

#include "common/GatewayExchange.h"

#include <gtest/gtest.h>

#include "support/QStringPrint.h"

// Each case expects an offer only when the fitting field is "NU" in any letter case, the invoiced
// field is exactly "1" with no blanks, and there are exactly two quantities whose whole parts are
// all readable and add up to 2. For example, 0 + 2 and 2147483647 + (-2147483645) pass, while 1 +
// 2, 1 + 0, three lines and an empty list fail.
TEST(OrderDetailsRules, AddMontajIsOfferedForAnInvoicedPairWithoutFitting) {
    struct Case {
        const char* montaj;
        const char* facturat;
        QStringList quantities;
        bool offered;
    } cases[] = {
        {"NU", "1", {"1.000", "1.000"}, true},
        {"nu", "1", {"1.000", "1.000"}, true},
        {"Nu", "1", {"0.000", "2.000"}, true},
        {"NU", "1", {"1.000", "1.000", "0.000"}, false},
        {"NU", "1", {"1.000", "0.000"}, false},
        {"NU", "1", {"1.000", "2.000"}, false},
        {"DA", "1", {"1.000", "1.000"}, false},
        {"NU", "N/A", {"1.000", "1.000"}, false},
        {"NU", "1 ", {"1.000", "1.000"}, false},
        {"NU", " 1", {"1.000", "1.000"}, false},
        {"NU", "0", {"1.000", "1.000"}, false},
        // A quantity without "." counts whole.
        {"NU", "1", {"1", "1.000"}, true},
        {"NU", "1", {"1", "1"}, true},
        {"NU", "1", {"abc", "2.000"}, false},
        {"NU", "1", {".5", "2.000"}, false},
        {"NU", "1", {"", "2"}, false},
        {"NU", "1", {" 1.000", "1.000"}, false},
        {"NU", "1", {"1e0", "1.000"}, false},
        // Past 32 bits the whole part is unreadable; two large halves must not wrap to 2.
        {"NU", "1", {"4294967297.000", "-4294967295.000"}, false},
        {"NU", "1", {"2147483647.000", "-2147483645.000"}, true},
        {"NU", "1", {}, false},
    };
    // All cases share one test, so the inputs are streamed after each check to name the failing
    // case. Joining with '|' keeps an empty quantity visible as an empty slot.
    for (const Case& c : cases)
        EXPECT_EQ(OffersMontaj(c.montaj, c.facturat, c.quantities), c.offered)
            << c.montaj << " " << c.facturat << " " << c.quantities.join('|').toStdString();
}

// The whole part must be a signed 32-bit integer written in ASCII digits, optionally signed,
// before the first dot; anything else gives std::nullopt.
TEST(OrderDetailsRules, QuantityWholePartIsTheTextBeforeTheFirstDot) {
    EXPECT_EQ(QuantityWholePart("2.500"), 2);
    EXPECT_EQ(QuantityWholePart("12"), 12);
    // Only the first dot splits the text, so "3.1.4" reads as 3.
    EXPECT_EQ(QuantityWholePart("3.1.4"), 3);
    EXPECT_EQ(QuantityWholePart("+4.0"), 4);
    EXPECT_EQ(QuantityWholePart("-2147483648"), INT32_MIN);
    // 2147483648 is one past INT32_MAX, so it is rejected, while its negative in the line above is
    // exactly INT32_MIN and is accepted.
    EXPECT_EQ(QuantityWholePart("2147483648.0"), std::nullopt);
    EXPECT_EQ(QuantityWholePart("-"), std::nullopt);
    EXPECT_EQ(QuantityWholePart("١.0"), std::nullopt); // an Arabic-Indic digit
}

// The code must equal the text before the item's dot: "1" picks "1.Shell" and not "11.Pinfeel" or
// "13.Titan". "NULL" in any letter case, codes absent from FrameTypes, an empty code and a whole
// item text all give -1.
TEST(OrderDetailsRules, FrameIsChosenByItsCode) {
    struct Case {
        const char* frameId;
        const char* shown; // nullptr: no selection
    } cases[] = {
        {"5", "5.Rimless"}, {"11", "11.Pinfeel"}, {"1", "1.Shell"},        {"13", "13.Titan"},
        {"NULL", nullptr},  {"null", nullptr},    {"Null", nullptr},       {"4", nullptr},
        {"10", nullptr},    {"", nullptr},        {"11.Pinfeel", nullptr},
    };
    for (const Case& c : cases) {
        const int index = FrameChoice(FrameTypes, c.frameId);
        // A found frame is checked through its item text rather than a fixed index.
        if (c.shown)
            EXPECT_EQ(FrameTypes.value(index), c.shown) << c.frameId;
        else
            EXPECT_EQ(index, -1) << c.frameId;
    }
}

// An item's name is its text after the code and dot; an exact, case-sensitive name match wins, and
// among equal names the later item wins. Only when no name matches does the last item containing
// the text count. An empty shop name matches nothing.
TEST(OrderDetailsRules, ShopIsTheLastItemOfThatNameElseTheLastContainingIt) {
    const QStringList items{"7.Optica Lux",   "17.Optica Luxor", "20.Vision Plus Brasov",
                            "21.Vision Plus", "30.Ochelari Noi", "31.Ochelari Noi",
                            "40.optica lux"};
    struct Case {
        const char* shop;
        int chosen;
    } cases[] = {
        {"Optica Lux", 0}, // the exact name wins over the later "Optica Luxor"
        {"Optica Luxor", 1}, {"Vision Plus", 3}, // exact, though contained in the earlier item too
        {"Plus Bras", 2},                        // contained only
        {"Vision", 3},                           // contained in two: the later
        {"Ochelari Noi", 5},                     // two items of one name: the later
        {"optica lux", 6},                       // letter case counts
        {"OPTICA LUX", -1},  {"Optica Centrum", -1}, {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShopChoice(items, c.shop), c.chosen) << c.shop;
    // With no items there is nothing to pick, so the result is -1 for any shop.
    EXPECT_EQ(ShopChoice({}, "Optica Lux"), -1);
}

// A reply counts as added when each of its characters is a bracket or a blank, so an empty reply
// counts too, while any comma, quote, letter or digit means not added.
TEST(OrderDetailsRules, FittingReplyWithNothingButBracketsAndBlanksMeansAdded) {
    struct Case {
        std::string reply;
        bool added;
    } cases[] = {
        {"", true},
        {"[]", true},
        {"[[]]", true},
        {"[[],[]]", false}, // the comma is a character of its own
        {"[ ]", true},
        {"[\r\n]", true},
        {"\r\n[ [ ] ]\t\n", true},
        {"[\"\"]", false},
        {"[[\"Comanda are deja MONTAJ\"]]", false},
        {"ok", false},
        {"0", false},
        {"<html><body>500 Internal Server Error</body></html>", false},
        {std::string("[\0]", 3), true},
        {"\xff\xfe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MontajAdded(c.reply), c.added) << c.reply;
}

// The reply text is handed to OrderDetailsTable directly. Each row drops its first value and keeps
// the next three as they stand, blanks included. A fifth value is ignored, and a number in the
// first place is accepted. The order's DocId and SiteId are appended as the last two cells.
TEST(OrderDetailsRules, LinesCarryTheOrdersIdentifiersAndHiddenColumnsTheirHeaderWidth) {
    GatewayExchange exchange("127.0.0.1:1");
    const StringTable table =
        OrderDetailsTable(exchange,
                          R"([["IT1","Lentila Progresiva 1.67 HMC","1.000","L","590"],)"
                          R"([9,"  Sph  ","12.500","R"]])",
                          "40017", "2");
    ASSERT_TRUE(exchange.Success());
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Row(0),
              (std::vector<QString>{"Lentila Progresiva 1.67 HMC", "1.000", "L", "40017", "2"}));
    EXPECT_EQ(table.Row(1), (std::vector<QString>{"  Sph  ", "12.500", "R", "40017", "2"}));
    // Shown columns get 12 per character of their longest cell: 27 characters for the lens name
    // and 6 for "12.500". The side column stays at 5 characters, the width it has with no rows,
    // and the two identifier columns are fixed at 120 and 72.
    EXPECT_EQ(OrderDetailsWidths(table), (std::vector<int>{12 * 27, 12 * 6, 12 * 5, 120, 72}));
    EXPECT_EQ(OrderDetailsWidths(StringTable(kOrderDetailsColumns, 1)),
              (std::vector<int>{12 * 12, 12 * 4, 12 * 5, 120, 72}));
    // The grid's quantity column decides the fitting offer: 1 + 12 is no pair.
    EXPECT_FALSE(OffersMontaj("NU", "1", table));
    StringTable pair = table;
    // Setting the second quantity to 1.000 gives 1 + 1 = 2, which makes the pair.
    pair.SetCell(kDetailQuantity, 1, "1.000");
    EXPECT_TRUE(OffersMontaj("NU", "1", pair));
}

// The second row has three values where four are read, so the whole reply fails. The table is left
// empty but keeps its column count, so a grid filled from it keeps its shape.
TEST(OrderDetailsRules, ABadReplyGivesNoLines) {
    GatewayExchange exchange("127.0.0.1:1");
    const StringTable table = OrderDetailsTable(
        exchange, R"([["IT1","Lentila","1.000","L"],["IT2","Lentila","1.000"]])", "40017", "2");
    EXPECT_FALSE(exchange.Success());
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.ColCount(), kOrderDetailsColumns);
}

// GatewayParams are compared as an ordered sequence, so the operation name must come first and the
// three identifiers follow in this order.
TEST(OrderDetailsRules, TheFittingPostSendsFourFieldsInOrder) {
    MontajRequest request;
    request.DocId = "40017";
    request.SiteId = "2";
    request.FrameId = "11";
    EXPECT_EQ(
        AddMontajFields(request),
        (GatewayParams{
            {"idPOST", "addmontaj"}, {"DocId", "40017"}, {"SiteId", "2"}, {"FrameId", "11"}}));
}
