// The order line rules: the fitting switch, sides, adding and merging lines, deleting rows.
#include "orders/OrderLineRules.h"

#include "common/Assertion.h"
#include "common/StringTable.h"

#include <QRect>
#include <QSize>

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

using Line = std::vector<QString>;

// These are the expected messages, compared in full with what the rules return.
static const QString kTwoArticles =
    "Atentie, aceata comanda cu MONTAJ nu poate contine mai mult de doua articole....";
static const QString kNoSide = "Atentie, pentru acest tip de comanda trebuie ales ANOUL de montaj";
static const QString kToRight =
    "Atentie, aceasta lentila este pentru ANOU Dreapta\nSe va adauga in comanda pentru ANOU DR";
static const QString kToLeft =
    "Atentie, aceasta lentila este pentru ANOU Stanga\nSe va adauga in comanda pentru ANOU ST";

// Builds an order table with kOrderLineColumns columns and one row per line, in the order given.
// Lines in these tests hold ItemId, name, quantity, side, product index and stock, in that order.
static StringTable Order(std::initializer_list<Line> lines) {
    StringTable order(kOrderLineColumns, 0);
    for (const Line& line : lines)
        order.AppendRow(line);
    return order;
}

// Ticking the switch is allowed with up to two lines. From three lines it is refused, and the
// message asks the user to delete the line count minus two: 3 gives 1, 4 gives 2, 12 gives 10.
// Unticking leaves fitting mode whatever the count.
TEST(MontajSwitch, TickingIsRefusedFromThreeLinesWithTheNumberToDelete) {
    const QString first = "Atentie, aceasta comanda nu poate contine mai mult de doua produse.\n";
    struct Case {
        bool ticked;
        int lines;
        MontajSwitchAction action;
        QString message;
    } cases[] = {
        {true, 0, MontajSwitchAction::EnterFitting, ""},
        {true, 2, MontajSwitchAction::EnterFitting, ""},
        {true, 3, MontajSwitchAction::Refuse,
         first + "Stergeti cel putin 1 produse din comanda..."},
        {true, 4, MontajSwitchAction::Refuse,
         first + "Stergeti cel putin 2 produse din comanda..."},
        {true, 12, MontajSwitchAction::Refuse,
         first + "Stergeti cel putin 10 produse din comanda..."},
        {false, 0, MontajSwitchAction::LeaveFitting, ""},
        {false, 5, MontajSwitchAction::LeaveFitting, ""},
    };
    for (const Case& c : cases) {
        const MontajSwitchDecision d = DecideMontajSwitch(c.ticked, c.lines);
        EXPECT_EQ(d.action, c.action) << c.ticked << " " << c.lines;
        EXPECT_EQ(d.message, c.message) << c.ticked << " " << c.lines;
    }

    // In fitting mode the frame types and sides are enabled and the quantity is locked at "1". In
    // normal mode the quantity is editable and no quantity text is set.
    const EntryControls fitting = EntryControlsFor(true);
    EXPECT_TRUE(fitting.frameTypeEnabled && fitting.sidesEnabled);
    EXPECT_FALSE(fitting.quantityEnabled);
    EXPECT_EQ(fitting.quantityText, "1");
    const EntryControls normal = EntryControlsFor(false);
    EXPECT_FALSE(normal.frameTypeEnabled || normal.sidesEnabled);
    EXPECT_TRUE(normal.quantityEnabled);
    EXPECT_FALSE(normal.quantityText.has_value());
}

// In normal mode the chosen side is ignored: after trimming and ignoring case, a blank code gives
// "N/A", "L" gives "Stang" and any other code gives "Drept". In fitting mode a blank code keeps
// the chosen side. A code that is not the chosen side's letter turns the side over with a notice:
// "x" against Stang gives Drept with kToRight, and "?" against Drept gives Stang with kToLeft.
TEST(SideResolution, CodeIsTrimmedAndUpperCasedAndCorrectsAFittingChoice) {
    using enum LensSide;
    struct Case {
        bool montaj;
        LensSide chosen;
        const char* code;
        const char* side;
        QString message;
    } cases[] = {
        {false, None, "", "N/A", ""},
        {false, None, "  ", "N/A", ""},
        {false, None, "L", "Stang", ""},
        {false, None, " l\t", "Stang", ""},
        {false, None, "R", "Drept", ""},
        {false, None, "X", "Drept", ""},
        // Normal mode ignores a stray choice.
        {false, Stang, "R", "Drept", ""},
        {true, Stang, "", "Stang", ""},
        {true, Stang, "l ", "Stang", ""},
        {true, Stang, "R", "Drept", kToRight},
        {true, Stang, "x", "Drept", kToRight},
        {true, Drept, "", "Drept", ""},
        {true, Drept, " r", "Drept", ""},
        {true, Drept, "L", "Stang", kToLeft},
        {true, Drept, "?", "Stang", kToLeft},
    };
    for (const Case& c : cases) {
        const SideResolution r = ResolveSide(c.montaj, c.chosen, c.code);
        EXPECT_EQ(r.side, c.side) << c.montaj << " '" << c.code << "'";
        EXPECT_EQ(r.message, c.message) << c.montaj << " '" << c.code << "'";
    }
    // SideOfText matches the side words exactly, so "stang" in lower case is no side.
    EXPECT_EQ(SideText(None), "N/A");
    EXPECT_EQ(SideOfText("Drept"), Drept);
    EXPECT_EQ(SideOfText("stang"), None);
}

// A catalogue of three products; the pick list rows are copies of its rows.
class AddTest : public ::testing::Test {
protected:
    // The catalogue columns are ItemId, name, stock, product index and side code. The third row's
    // code " l " has blanks around a lower-case letter, so it exercises both trimming and case.
    AddTest() : catalogue(5, 0) {
        catalogue.AppendRow({"101", "Lentila A", "7", "0", ""});
        catalogue.AppendRow({"102", "Lentila B dreapta", "3", "1", "R"});
        catalogue.AppendRow({"103", "Lentila C stanga", "0", "2", " l "});
    }

    // Fills a request as the form would after picking catalogue row product: the pick row is built
    // from that row, and the search text, picked ItemId and picked product index are copied from
    // it. Tests then change one field at a time to show which one AddPickedProduct reads.
    AddRequest Pick(int product, const QString& quantity, bool montaj = false,
                    LensSide side = LensSide::None) const {
        AddRequest r;
        r.montajMode = montaj;
        r.pick = PickListRowOf(catalogue.Row(product));
        r.quantity = quantity;
        r.chosenSide = side;
        r.searchText = r.pick->name;
        r.pickedItemId = r.pick->itemId;
        r.pickedProductIndex = r.pick->productIndex;
        return r;
    }

    StringTable catalogue;
};

// With no pick, or with an empty quantity, the add is ignored in both modes: no message, not
// completed, and the order still equals its copy.
TEST_F(AddTest, NoPickOrNoQuantityDoesNothing) {
    for (bool montaj : {false, true}) {
        StringTable order = Order({{"101", "Lentila A", "1", "N/A", "0", "7"}});
        const StringTable before = order;
        AddRequest noPick = Pick(1, "1", montaj, LensSide::Drept);
        noPick.pick.reset();
        const AddRequest noQuantity = Pick(1, "", montaj, LensSide::Drept);
        for (const AddRequest& r : {noPick, noQuantity}) {
            const AddResult result = AddPickedProduct(order, r, catalogue);
            EXPECT_EQ(result.outcome, AddOutcome::Ignored);
            EXPECT_TRUE(result.message.isEmpty());
            EXPECT_FALSE(result.Completed());
            EXPECT_EQ(order, before);
        }
    }
}

TEST_F(AddTest, FittingModeTakesTwoSidedLinesAndRefusesInOrder) {
    StringTable order = Order({});
    // In fitting mode, with no side chosen, the add is refused with kNoSide and nothing is added.
    EXPECT_EQ(AddPickedProduct(order, Pick(0, "1", true), catalogue).message, kNoSide);
    EXPECT_EQ(order.RowCount(), 0);

    // "Stang" for a right lens goes in as "Drept" after the correction.
    AddRequest left = Pick(1, "1", true, LensSide::Stang);
    // The line's name is this search text rather than the catalogue name, as the expected row
    // shows.
    left.searchText = "Lentila B";
    const AddResult first = AddPickedProduct(order, left, catalogue);
    EXPECT_EQ(first.outcome, AddOutcome::Appended);
    EXPECT_EQ(first.message, kToRight);
    EXPECT_EQ(order.Row(0), (Line{"102", "Lentila B", "1", "Drept", "1", "3"}));

    // The same product again is a second line, not a merge.
    const AddResult second =
        AddPickedProduct(order, Pick(1, "1", true, LensSide::Drept), catalogue);
    EXPECT_EQ(second.outcome, AddOutcome::Appended);
    // Fitting mode never merges, so the second line of the same ItemId goes to row 1.
    EXPECT_EQ(second.row, 1);
    EXPECT_TRUE(second.message.isEmpty());
    EXPECT_EQ(order.Row(1), (Line{"102", "Lentila B dreapta", "1", "Drept", "1", "3"}));

    // The line count is checked before the side.
    const StringTable two = order;
    // With a side and with no side alike, the third product gets kTwoArticles and the order stays
    // equal to its two-line copy.
    for (LensSide side : {LensSide::Stang, LensSide::None}) {
        const AddResult third = AddPickedProduct(order, Pick(0, "1", true, side), catalogue);
        EXPECT_EQ(third.outcome, AddOutcome::Refused);
        EXPECT_EQ(third.message, kTwoArticles);
        EXPECT_EQ(order, two);
    }
}

TEST_F(AddTest, FittingModeReadsThePickedProductNotThePickRow) {
    // The line takes PickedItemId, PickedProductIndex, the search text and the catalogue's side
    // code; of the selected pick row only the stock.
    AddRequest r = Pick(0, "1", true, LensSide::Drept);
    // These edits to the pick row are ignored, except the stock. The side code comes from
    // catalogue row 2, " l ", which turns the chosen Drept into Stang with kToLeft, and the line's
    // stock is "44".
    r.pick->sideCode = "R";
    r.pick->stock = "44";
    r.pickedItemId = "103";
    r.pickedProductIndex = "2";
    r.searchText = "  typed  ";
    StringTable order = Order({});
    const AddResult result = AddPickedProduct(order, r, catalogue);
    EXPECT_EQ(result.message, kToLeft);
    EXPECT_EQ(order.Row(0), (Line{"103", "  typed  ", "1", "Stang", "2", "44"}));

    // A picked index that names no catalogue row reads as no side code.
    r.pickedProductIndex = "9";
    // Index 9 gives no code to compare, so the chosen Drept stands with no message, and the line
    // goes to row 1.
    EXPECT_TRUE(AddPickedProduct(order, r, catalogue).message.isEmpty());
    EXPECT_EQ(order.Cell(kLineSide, 1), "Drept");
}

TEST_F(AddTest, NormalModeMergesByItemIdOrAppendsThePickRow) {
    StringTable order = Order({});
    // Appended lines take the pick row's name and stock and the typed quantity. The side comes
    // from the catalogue code: "R" gives Drept, an empty code N/A and " l " Stang, all without a
    // message.
    EXPECT_EQ(AddPickedProduct(order, Pick(1, "3"), catalogue).outcome, AddOutcome::Appended);
    EXPECT_EQ(AddPickedProduct(order, Pick(0, "1"), catalogue).outcome, AddOutcome::Appended);
    EXPECT_EQ(AddPickedProduct(order, Pick(2, "4"), catalogue).outcome, AddOutcome::Appended);
    EXPECT_EQ(order.Row(0), (Line{"102", "Lentila B dreapta", "3", "Drept", "1", "3"}));
    EXPECT_EQ(order.Row(1), (Line{"101", "Lentila A", "1", "N/A", "0", "7"}));
    EXPECT_EQ(order.Row(2), (Line{"103", "Lentila C stanga", "4", "Stang", "2", "0"}));

    // The ItemId matches row 0, so the quantity is summed in place: 3 + 2 = 5. Adding "0" still
    // counts as a merge, leaves 5 and adds no row.
    const AddResult merged = AddPickedProduct(order, Pick(1, "2"), catalogue);
    EXPECT_EQ(merged.outcome, AddOutcome::Merged);
    EXPECT_EQ(merged.row, 0);
    EXPECT_EQ(order.Row(0), (Line{"102", "Lentila B dreapta", "5", "Drept", "1", "3"}));
    EXPECT_EQ(AddPickedProduct(order, Pick(1, "0"), catalogue).outcome, AddOutcome::Merged);
    EXPECT_EQ(order.Cell(kLineQuantity, 0), "5");
    EXPECT_EQ(order.RowCount(), 3);

    // Only the first line of an ItemId is merged into, compared exactly.
    StringTable twice = Order({{"101", "a", "1", "N/A", "0", "7"},
                               {"101 ", "b", "1", "N/A", "0", "7"},
                               {"101", "c", "1", "N/A", "0", "7"}});
    // Row 0 now reads "0101" and row 1 "101 ", and neither equals "101", so the merge goes to row
    // 2: 1 + 6 = 7.
    twice.SetCell(kLineItemId, 0, "0101");
    EXPECT_EQ(AddPickedProduct(twice, Pick(0, "6"), catalogue).row, 2);
    EXPECT_EQ(twice.Cell(kLineQuantity, 2), "7");
    EXPECT_EQ(twice.Cell(kLineQuantity, 1), "1");
}

// A quantity on either side that is not a whole 32-bit number fails with a message quoting its
// text. Two valid numbers whose sum leaves the int range fail with a message giving both. In every
// case the outcome is Failed and the order is untouched.
TEST_F(AddTest, AMergeThatCannotSumChangesNothing) {
    struct Case {
        const char* inLine;
        const char* entered;
        QString message;
    } cases[] = {
        {"abc", "1",
         "Cantitate invalida: \"abc\" nu este un numar intreg intre -2147483648 si 2147483647."},
        {"", "1",
         "Cantitate invalida: \"\" nu este un numar intreg intre -2147483648 si 2147483647."},
        {"2", "2147483648",
         "Cantitate invalida: \"2147483648\" nu este un numar intreg intre -2147483648 si "
         "2147483647."},
        {"2", "1.5",
         "Cantitate invalida: \"1.5\" nu este un numar intreg intre -2147483648 si 2147483647."},
        {"2147483647", "1",
         "Cantitate invalida: suma 2147483647 + 1 iese din intervalul -2147483648 ... 2147483647."},
        {"-2147483648", "-1",
         "Cantitate invalida: suma -2147483648 + -1 iese din intervalul -2147483648 ... "
         "2147483647."},
    };
    for (const Case& c : cases) {
        StringTable order = Order({{"101", "Lentila A", c.inLine, "N/A", "0", "7"}});
        const StringTable before = order;
        const AddResult result = AddPickedProduct(order, Pick(0, c.entered), catalogue);
        EXPECT_EQ(result.outcome, AddOutcome::Failed) << c.inLine << " + " << c.entered;
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(result.Completed());
        EXPECT_EQ(order, before);
    }
    // The extremes themselves still sum.
    StringTable order = Order({{"101", "Lentila A", "2147483646", "N/A", "0", "7"}});
    // 2147483646 + 1 reaches the int maximum exactly and is stored.
    EXPECT_EQ(AddPickedProduct(order, Pick(0, "1"), catalogue).outcome, AddOutcome::Merged);
    EXPECT_EQ(order.Cell(kLineQuantity, 0), "2147483647");
}

// Only plain decimal digits with an optional minus sign are accepted, leading zeros allowed ("007"
// is 7), within the int range. Exponents, hex, inner blanks, an empty text and non-ASCII digits
// give no value.
TEST(WholeQuantity, SignedThirtyTwoBitDecimalOnly) {
    struct Case {
        QString text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"007", 7},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483647", std::numeric_limits<int>::max()},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {QString::fromUtf16(u"\u0661\u0662"), std::nullopt}, // Arabic-Indic digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeQuantity(c.text), c.value) << c.text.toStdString();
}

// The expected widths fit 12 pixels per character, with each header's width as the minimum; a
// single short row gives the header widths 72, 144, 48, 60, 108 and 48. Cells are trimmed before
// counting, so "  12345678 " is 8 characters and 96 pixels, the 30-character name with trailing
// blanks is 360, "12345678901" is 132 and "1234567" is 84.
TEST(OrderGridColumnWidths, HeadersAreTheMinimumAndCellsAreTrimmed) {
    EXPECT_EQ(OrderGridColumnWidths(Order({{"1", "A", "1", "N/A", "0", "7"}})),
              (std::vector<int>{72, 144, 48, 60, 108, 48}));
    const QString name30 = QString(30, u'x');
    const StringTable order =
        Order({{"1", "A", "1", "N/A", "0", "7"},
               {"  12345678 ", name30 + "   ", "1", "Drept", "12345678901", "1234567"}});
    EXPECT_EQ(OrderGridColumnWidths(order), (std::vector<int>{96, 360, 48, 60, 132, 84}));
}

TEST(LineEditPanel, SideLocksTheQuantityAndNoSideGetsOneOnlyWhenFitting) {
    using enum LensSide;
    struct Case {
        Line line;
        bool montaj;
        LineEditPanel panel;
    } cases[] = {
        {{"101", "A", "1", "Stang", "2", "7"}, false, {true, 2, "1", Stang, true, false}},
        {{"101", "A", "1", "Drept", "0", "7"}, true, {true, 0, "1", Drept, true, false}},
        {{"101", "A", "4", "N/A", "2", "7"}, false, {true, 2, "4", None, false, true}},
        {{"101", "A", "4", "N/A", "2", "7"}, true, {true, 2, "4", None, true, true}},
        // Compared exactly: anything but the two side words is no side.
        {{"101", "A", "4", "stang", "1", "7"}, false, {true, 1, "4", None, false, true}},
        // An IDXProdus that names no product selects none.
        {{"101", "A", "4", "N/A", "3", "7"}, false, {true, -1, "4", None, false, true}},
        {{"101", "A", "4", "N/A", "x", "7"}, false, {true, -1, "4", None, false, true}},
        {{"", "A", "4", "Stang", "1", "7"}, true, {false, -1, "", None, true, true}},
    };
    for (const Case& c : cases) {
        // The third argument bounds the product index: index 3 with a bound of 3, or a non-number,
        // selects -1. A line with a side opens with the sides enabled and the quantity locked at
        // "1" in either mode. A line without a side keeps its quantity editable and enables the
        // sides only in fitting mode. An empty ItemId does not open, and returns -1, "" and None.
        const LineEditPanel p = OpenLineEditPanel(c.line, c.montaj, 3);
        const std::string where = (c.line[0] + " " + c.line[3] + " " + c.line[4]).toStdString();
        EXPECT_EQ(p.opens, c.panel.opens) << where;
        EXPECT_EQ(p.productIndex, c.panel.productIndex) << where;
        EXPECT_EQ(p.quantity, c.panel.quantity) << where;
        EXPECT_EQ(p.side, c.panel.side) << where;
        EXPECT_EQ(p.sidesEnabled, c.panel.sidesEnabled) << where;
        EXPECT_EQ(p.quantityEnabled, c.panel.quantityEnabled) << where;
    }
    // The 370 by 170 panel is centred by integer halving: (1024 - 370) / 2 = 327 and (768 - 170) /
    // 2 = 299. A window smaller than the panel gives negative offsets, (300 - 370) / 2 = -35, with
    // no clamping.
    EXPECT_EQ(LineEditPanelGeometry(QSize(1024, 768)), QRect(327, 299, 370, 170));
    EXPECT_EQ(LineEditPanelGeometry(QSize(300, 100)), QRect(-35, -35, 370, 170));
}

TEST(LineEditPanel, ModificaWritesProductQuantityAndSideButKeepsTheStock) {
    using enum LensSide;
    // The item text splits at its first dot into ItemId and name: "102.Lentila B. 1.5" gives "102"
    // and "Lentila B. 1.5". With no dot the ItemId is empty and the whole text is the name, and
    // "." gives two empty fields. The index goes into the product index column, and the stock
    // column is never changed.
    const Line line{"101", "Lentila A", "1", "Stang", "0", "7"};
    struct Case {
        QString item;
        int index;
        QString quantity;
        LensSide side;
        Line expected;
    } cases[] = {
        {"102.Lentila B. 1.5", 1, "1", Drept, {"102", "Lentila B. 1.5", "1", "Drept", "1", "7"}},
        {"fara cod", 4, "3", None, {"", "fara cod", "3", "N/A", "4", "7"}},
        {".", 0, "2", Stang, {"", "", "2", "Stang", "0", "7"}},
        // Nothing selected in the product list: the line keeps its product.
        {"", -1, "5", None, {"101", "Lentila A", "5", "N/A", "0", "7"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModifiedLine(line, c.item, c.index, c.quantity, c.side), c.expected)
            << c.item.toStdString();
}

// Deleting any of three rows leaves the other two in their order. A row outside 0 to count minus
// one throws AssertionFailure, and deleting the only row leaves an empty table.
TEST(DeleteRow, RowsBelowMoveUpInEveryColumn) {
    const Line a{"1", "A", "1", "Stang", "0", "7"};
    const Line b{"2", "B", "2", "Drept", "1", "8"};
    const Line c{"3", "C", "3", "N/A", "2", "9"};
    struct Case {
        int row;
        StringTable expected;
    } cases[] = {
        {0, Order({b, c})},
        {1, Order({a, c})},
        {2, Order({a, b})},
    };
    for (const Case& k : cases) {
        StringTable order = Order({a, b, c});
        DeleteRow(k.row, order);
        EXPECT_EQ(order, k.expected) << k.row;
    }
    StringTable order = Order({a});
    EXPECT_THROW(DeleteRow(1, order), AssertionFailure);
    EXPECT_THROW(DeleteRow(-1, order), AssertionFailure);
    DeleteRow(0, order);
    EXPECT_EQ(order.RowCount(), 0);
}

// The text must name a number from 0 to the row count minus one. -1, the count itself and an empty
// text give no row.
TEST(StoredRowNumber, OnlyAnExistingRow) {
    EXPECT_EQ(StoredRowNumber("0", 3), 0);
    EXPECT_EQ(StoredRowNumber("2", 3), 2);
    EXPECT_EQ(StoredRowNumber("3", 3), std::nullopt);
    EXPECT_EQ(StoredRowNumber("-1", 3), std::nullopt);
    EXPECT_EQ(StoredRowNumber("", 3), std::nullopt);
}
