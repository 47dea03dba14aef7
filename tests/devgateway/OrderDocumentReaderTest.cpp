// The substitute gateway's order document reader: attribute blocks, references, bad documents.
#include "GatewayTestSupport.h"

#include "tools/devgateway/OrderDocumentReader.h"

namespace {

const std::string kPair = OrderDocumentText("ZUDA10105032024102213", "10231", "101",
                                            {{"10004", "1", "L"}, {"10005", "2", "null"}});
const std::string kFitting = OrderDocumentText("ZUDA10105032024102213", "10231", "101",
                                               {{"10004", "1", "L"}, {"10004", "1", "R"}}, "11");

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(OrderDocumentReader, ReadsBlocksOfAttributeLines) {
    const ImportedOrder pair = ReadOrderDocument(kPair);
    ASSERT_TRUE(pair.ok) << pair.error;
    EXPECT_EQ(pair.orderNo, "ZUDA10105032024102213");
    EXPECT_EQ(pair.partnerAddressId, "10231");
    EXPECT_EQ(pair.userId, "101");
    EXPECT_EQ(pair.orderDate.substr(0, 10), OrderDateNow().substr(0, 10));
    EXPECT_FALSE(pair.fitting);
    ASSERT_EQ(pair.lines.size(), 2u);
    EXPECT_EQ(pair.lines[0].itemId, "10004");
    EXPECT_EQ(pair.lines[0].quantity, 1);
    EXPECT_EQ(pair.lines[0].side, "L");
    EXPECT_EQ(pair.lines[1].quantity, 2);
    EXPECT_EQ(pair.lines[1].side, "");

    const ImportedOrder fitting = ReadOrderDocument(kFitting);
    ASSERT_TRUE(fitting.ok) << fitting.error;
    EXPECT_TRUE(fitting.fitting);
    EXPECT_EQ(fitting.frameType, "11");

    // Line ends of another system and a final line break are no reason to refuse an order.
    std::string crlf;
    for (char c : kPair)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(ReadOrderDocument(crlf + "\r\n").ok);
}

TEST(OrderDocumentReader, ResolvesXmlReferences) {
    const ImportedOrder one = ReadOrderDocument(OrderDocumentText(
        "Z", "A&amp;B &lt;&gt;&quot;&apos; &#x219;&#537;", "101", {{"1", "1", "null"}}));
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(one.partnerAddressId, "A&B <>\"' șș");
}

TEST(OrderDocumentReader, RefusesMalformedDocumentsWithTheLine) {
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "linia 1:"},
        {"no root", Replace(kPair, "<document>", "<doc>"), "linia 1:"},
        {"no end", Replace(kPair, "\n</document>", ""), "linia 19:"},
        {"block cut short", Replace(kPair, "\nSide=\"null\"", ""), "linia 11:"},
        {"attribute renamed", Replace(kPair, "Qtty=\"1\"", "Qty=\"1\""), "linia 7:"},
        {"raw <", Replace(kPair, "ItemId=\"10004\"", "ItemId=\"10<04\""), "linia 6:"},
        {"unknown entity", Replace(kPair, "ItemId=\"10004\"", "ItemId=\"10&nbsp;\""), "linia 6:"},
        {"unclosed quote", Replace(kPair, "ItemId=\"10004\"", "ItemId=\"10004"), "linia 6:"},
        {"quantity zero", Replace(kPair, "Qtty=\"1\"", "Qtty=\"0\""), "linia 7:"},
        {"quantity decimal", Replace(kPair, "Qtty=\"1\"", "Qtty=\"1.5\""), "linia 7:"},
        {"side text", Replace(kPair, "Side=\"L\"", "Side=\"Stang\""), "linia 8:"},
        {"fitting without frame", Replace(kPair, "Mounting=\"N\"", "Mounting=\"Y\""), "linia 9:"},
        {"frame without fitting",
         Replace(kPair, "Mounting=\"N\"", "Mounting=\"N\" FrameType=\"1\""), "linia 9:"},
        {"date layout", Replace(kPair, OrderDateNow().substr(0, 10), "2024-03-05"), "linia 4:"},
        {"two blanks", Replace(kFitting, "\" FrameType", "\"  FrameType"), "linia 9:"},
        {"blocks disagree",
         Replace(kPair, "UserId=\"101\"/></DocumentDetail>\n</document>",
                 "UserId=\"102\"/></DocumentDetail>\n</document>"),
         "linia 11: UserId"},
        {"closing tag", Replace(kPair, "/></DocumentDetail>", "/>"), "linia 10:"},
    };
    for (const auto& c : cases) {
        const ImportedOrder o = ReadOrderDocument(c.text);
        EXPECT_FALSE(o.ok) << c.what;
        EXPECT_NE(o.error.find(c.error), std::string::npos) << c.what << ": " << o.error;
    }
}
