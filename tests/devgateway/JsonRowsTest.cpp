// The substitute gateway's JSON rows: escaped strings, numbers, rows the application reads.
#include "GatewayTestSupport.h"

#include "tools/devgateway/JsonRows.h"

TEST(JsonRows, EscapesAndRepairsStrings) {
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c/", R"("a\"b\\c/")"},
        {"\n\r\t\x01\x1f", R"("\n\r\t\u0001\u001f")"},
        {"Brașov € 𝄞", "\"Brașov € 𝄞\""},
        {"\xC3", "\"" + bad + "\""},                               // cut short
        {"a\x80z", "\"a" + bad + "z\""},                           // lone continuation byte
        {"\xC0\x80", "\"" + bad + bad + "\""},                     // overlong
        {"\xED\xA0\x80", "\"" + bad + bad + bad + "\""},           // surrogate
        {"\xF4\x90\x80\x80", "\"" + bad + bad + bad + bad + "\""}, // above U+10FFFF
        {"\xFF", "\"" + bad + "\""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendJsonString(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(JsonRows, WritesRowsTheApplicationReadsBack) {
    const std::string text = JsonRows()
                                 .Row()
                                 .Text("Optica \"Brașov\"")
                                 .Number("12.000")
                                 .Number("-0.5e3")
                                 .Null()
                                 .Row()
                                 .Row()
                                 .Number("12,5")
                                 .Number("")
                                 .Finish();
    EXPECT_EQ(text, R"([["Optica \"Brașov\"",12.000,-0.5e3,null],[],["12,5",""]])");
    EXPECT_EQ(ReadRows(text),
              (Rows{{"Optica \"Brașov\"", "12.000", "-0.5e3", "null"}, {}, {"12,5", ""}}));
    EXPECT_EQ(JsonRows().Finish(), "[]");
}

TEST(JsonRows, TellsJsonNumbers) {
    for (const char* yes : {"0", "12", "12.000", "-3.5", "1e5", "2.5E-3", "-0"})
        EXPECT_TRUE(IsJsonNumber(yes)) << yes;
    for (const char* no : {"", "-", "012", ".5", "5.", "+1", "1e", "1.2.3", "12 ", "NaN", "0x1"})
        EXPECT_FALSE(IsJsonNumber(no)) << no;
}
