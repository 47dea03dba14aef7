// The checks before an order is sent: the first failing one's message, quantities, side codes.
#include "orders/OrderChecks.h"

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

namespace {

// One order line as the checks see it: the text of its quantity cell and of its side cell.
struct Line {
    const char* quantity;
    const char* side;
};

// Builds a six-column table with one row per line; row n gets the id 2000+n, the name "Lentila "
// plus that id, the given quantity and side, n itself and "1". For example, the second line
// becomes {"2001", "Lentila 2001", quantity, side, "1", "1"}.
StringTable Lines(std::initializer_list<Line> lines) {
    StringTable table(6, 0);
    int n = 0;
    for (const Line& l : lines) {
        const QString id = QString::number(2000 + n);
        table.AppendRow({id, "Lentila " + id, l.quantity, l.side, QString::number(n), "1"});
        ++n;
    }
    return table;
}

// Named values for the three booleans of OrderToCheck, so each case reads plainly; they become
// booleans by comparison when the order is built.
enum Mode { Normal, Fitting };
enum Frame { NoFrame, FrameChosen };
enum Shop { NoShop, ShopChosen };

} // namespace

// The cases pin the order of the checks. A missing frame type in fitting mode comes first, even
// before an empty order. Then come an empty order, too many lenses, a quantity above one, and one
// left plus one right. A missing shop comes last: three lenses without a shop still give
// kTooManyLenses.
TEST(SendChecks, FirstFailingCheckGivesItsMessage) {
    const struct {
        const char* what;
        Mode mode;
        Frame frame;
        Shop shop;
        StringTable lines;
        // The empty string becomes an empty QString, which is what SendCheckMessage returns when
        // every check passes.
        const char* message; // empty: the order may be sent
    } cases[] = {
        {"frame first, even with no rows", Fitting, NoFrame, NoShop, Lines({}), kFrameTypeMissing},
        {"frame before the sides", Fitting, NoFrame, ShopChosen, Lines({{"1", "Stang"}}),
         kFrameTypeMissing},
        {"no rows", Fitting, FrameChosen, NoShop, Lines({}), kOrderEmpty},
        {"no rows, normal", Normal, NoFrame, ShopChosen, Lines({}), kOrderEmpty},
        {"three of quantity 1, before any side", Fitting, FrameChosen, NoShop,
         Lines({{"1", "Stang"}, {"1", "Drept"}, {"1", "Stang"}}), kTooManyLenses},
        {"one of quantity 2 passes the sum", Fitting, FrameChosen, ShopChosen,
         Lines({{"2", "Stang"}}), kQuantityAboveOne},
        {"quantity 2 beside a 0", Fitting, FrameChosen, ShopChosen,
         Lines({{"0", "Stang"}, {"2", "Drept"}}), kQuantityAboveOne},
        {"two left lenses", Fitting, FrameChosen, ShopChosen,
         Lines({{"1", "Stang"}, {"1", "Stang"}}), kOneLeftOneRight},
        {"no side", Fitting, FrameChosen, ShopChosen, Lines({{"1", "N/A"}, {"1", "Drept"}}),
         kOneLeftOneRight},
        {"one lens only", Fitting, FrameChosen, ShopChosen, Lines({{"1", "Stang"}}),
         kOneLeftOneRight},
        {"left and right, no shop", Fitting, FrameChosen, NoShop,
         Lines({{"1", "Stang"}, {"1", "Drept"}}), kShopMissing},
        {"left and right", Fitting, FrameChosen, ShopChosen,
         Lines({{"1", "Stang"}, {"1", "Drept"}}), ""},
        {"sides in any case with blanks and controls", Fitting, FrameChosen, ShopChosen,
         Lines({{"1", " stang\t"}, {"1", "DREPT\r\n"}}), ""},
        {"normal: one of 50", Normal, NoFrame, ShopChosen, Lines({{"50", "N/A"}}), ""},
        {"normal: no side limit", Normal, NoFrame, ShopChosen,
         Lines({{"3", "Stang"}, {"2", "Stang"}, {"1", "N/A"}}), ""},
        {"normal: no shop", Normal, FrameChosen, NoShop, Lines({{"1", "N/A"}}), kShopMissing},
    };
    for (const auto& c : cases) {
        OrderToCheck order{c.lines, c.mode == Fitting, c.frame == FrameChosen,
                           c.shop == ShopChosen};
        EXPECT_EQ(SendCheckMessage(order), QString::fromUtf8(c.message)) << c.what;
    }
}

TEST(SendChecks, QuantityThatIsNotAWholeNumberStopsTheSend) {
    // The bad quantities are empty, letters, a fraction, 2147483648 (one past the largest int) and
    // an inner blank. Each sits on the second line, so the message names row 2, counting from 1.
    for (const char* bad : {"", "abc", "1.5", "2147483648", "1 2"}) {
        for (const Mode mode : {Normal, Fitting}) {
            // Frame and shop are both chosen, so in either mode the quantity check is the first
            // one that can fail.
            OrderToCheck order{Lines({{"1", "Stang"}, {bad, "Drept"}}), mode == Fitting, true,
                               true};
            const QString message = SendCheckMessage(order);
            EXPECT_TRUE(message.startsWith("Atentie, cantitatea de pe randul 2 "))
                << bad << " -> " << message.toStdString();
        }
    }
}

// Only the ends are trimmed, of ASCII blanks and controls such as the bell. Only ASCII letters are
// uppercased, so 'ș' stays as it is. A no-break space is kept.
TEST(SendChecks, SideCodeFoldsAsciiLettersAndTrimsTheEnds) {
    const struct {
        const char16_t* cell;
        const char16_t* code;
    } cases[] = {
        {u"Stang", u"STANG"},
        {u" drept ", u"DREPT"},
        {u"\t\r\nStang\u0007", u"STANG"},
        {u"St ang", u"ST ANG"},
        {u"N/A", u"N/A"},
        {u"ștang", u"șTANG"},
        {u"\u00A0Drept", u"\u00A0DREPT"}, // a no-break space is not a blank
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckedSideCode(QString::fromUtf16(c.cell)), QString::fromUtf16(c.code));
}
