// The stock rule: the whole units a stock quantity shows as.
#include "shell/StockRule.h"

#include <QString>

#include "support/QStringPrint.h"

#include <gtest/gtest.h>

TEST(StockRule, WholeUnitsBeforeTheDotOrABareDigitCount) {
    struct Case {
        const char16_t* quantity;
        const char16_t* cell;
    } cases[] = {
        {u"12.000", u"12"},
        {u".5", u"0"},
        {u"0.500", u"0"},
        {u"", u"0"},
        {u"null", u"0"},
        {u"12", u"12"},
        {u" 7 ", u"7"},
        // Without a dot: only ASCII digits, trimmed of blanks and control characters.
        {u"\t12\r\n", u"12"},
        {u"\u0085 12\u009F\u007F", u"12"}, // C1 controls and DEL are control characters too
        {u"0012", u"0012"},
        {u"1 2", u"0"},
        {u"-3", u"0"},
        {u"+4", u"0"},
        {u"\u0661\u0662", u"0"}, // Arabic-Indic digits
        {u"\uFF11\uFF12", u"0"}, // full-width digits
        {u"   ", u"0"},
        // With a dot: the text before the first one, kept as it stands unless it is blank.
        {u" 12.000", u" 12"},
        {u"12.5.3", u"12"},
        {u"-3.000", u"-3"},
        {u"abc.5", u"abc"},
        {u" \t.5", u"0"},
        {u"\u0001.5", u"0"},
        {u"\u0085\u0080.5", u"0"},
        {u"\u00A0.5", u"\u00A0"}, // a no-break space is not blank here
        {u"12.", u"12"},
        {u".", u"0"},
    };
    for (const auto& c : cases) {
        const QString quantity = QString::fromUtf16(c.quantity);
        EXPECT_EQ(StockCell(quantity), QString::fromUtf16(c.cell)) << quantity.toStdString();
    }
}
