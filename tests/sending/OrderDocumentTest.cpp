// The order document: the order number, its blocks, escaped values, sides, codes, the clock.
#include "orders/OrderDocument.h"

#include "support/QStringPrint.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 7), QTime(9, 5, 3));

LocalClock Fixed(const QDateTime& at) {
    return [at] { return at; };
}

StringTable Lines(std::initializer_list<std::vector<QString>> rows) {
    StringTable table(6, 0);
    for (const auto& row : rows)
        table.AppendRow(row);
    return table;
}

QString Block(const QString& orderNo, const QString& date, const QString& shop, const QString& item,
              const QString& qtty, const QString& side, const QString& mounting,
              const QString& agent) {
    return "<DocumentDetail><Description oNO=\"1\"\nOrderNo=\"" + orderNo + "\"\nOrderDate=\"" +
           date + "\"\nPartnerAddressId=\"" + shop + "\"\nItemId=\"" + item + "\"\nQtty=\"" + qtty +
           "\"\nSide=\"" + side + "\"\n" + mounting + "\nUserId=\"" + agent +
           "\"/></DocumentDetail>";
}

} // namespace

TEST(OrderNo, AgentAndTheMomentInFourteenDigits) {
    EXPECT_EQ(OrderNo("101", kNow), "ZUDA10107032026090503");
    EXPECT_EQ(OrderNo("7", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))),
              "ZUDA731122026235959");
    EXPECT_EQ(OrderNo("", QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))), "ZUDA01012027000000");
}

TEST(OrderDocument, NormalOrderOfTwoRows) {
    OrderDocumentInput in;
    in.orderNo = OrderNo("101", kNow);
    in.shopItem = "10231.Optica Brașov";
    in.agent = "101";
    in.frameItem = "11.Pinfeel"; // not written outside fitting mode
    in.lines = Lines({{"2001", "Lentila A", "3", "N/A", "0", "5"},
                      {"2002", "Lentila B", "50", "N/A", "1", "2"}});

    const QString no = "ZUDA10107032026090503";
    const QString date = "2026.03.07 09:05";
    EXPECT_EQ(OrderDocument(in, Fixed(kNow)),
              "<document>\n" +
                  Block(no, date, "10231", "2001", "3", "null", "Mounting=\"N\"", "101") + "\n" +
                  Block(no, date, "10231", "2002", "50", "null", "Mounting=\"N\"", "101") +
                  "\n</document>");
}

TEST(OrderDocument, FittingOrderOfALeftAndARightLens) {
    OrderDocumentInput in;
    in.orderNo = OrderNo("103", kNow);
    in.shopItem = "10705.Ochiul Ager București Titan";
    in.agent = "103";
    in.montaj = true;
    in.frameItem = "11.Pinfeel";
    in.lines = Lines({{"3010", "Lentila L", "1", "Stang", "4", "1"},
                      {"3011", "Lentila R", "1", "Drept", "5", "0"}});

    const QString no = "ZUDA10307032026090503";
    const QString date = "2026.03.07 09:05";
    const QString mounting = "Mounting=\"Y\" FrameType=\"11\"";
    EXPECT_EQ(OrderDocument(in, Fixed(kNow)),
              "<document>\n" + Block(no, date, "10705", "3010", "1", "L", mounting, "103") + "\n" +
                  Block(no, date, "10705", "3011", "1", "R", mounting, "103") + "\n</document>");
}

TEST(OrderDocument, EveryValueIsWrittenWithEntities) {
    OrderDocumentInput in;
    in.orderNo = "ZUDA<1>";
    in.shopItem = "A&<\"'>B.Shop";
    in.agent = "a'g\"";
    in.montaj = true;
    in.frameItem = "1&2.Odd";
    in.lines = Lines({{"I&<\"'", "x", "1\"", "Stang", "0", "0"}});
    in.timeSeparator = "&";

    EXPECT_EQ(OrderDocument(in, Fixed(kNow)),
              "<document>\n" +
                  Block("ZUDA&lt;1&gt;", "2026.03.07 09&amp;05", "A&amp;&lt;&quot;&apos;&gt;B",
                        "I&amp;&lt;&quot;&apos;", "1&quot;", "L",
                        "Mounting=\"Y\" FrameType=\"1&amp;2\"", "a&apos;g&quot;") +
                  "\n</document>");
}

TEST(OrderDocument, LineBreaksInAValueStayInsideTheirLine) {
    EXPECT_EQ(XmlEscaped("10001\nQuantity=\"9\r"), "10001&#10;Quantity=&quot;9&#13;");
}

TEST(OrderDocument, CharactersXmlForbidsBecomeBlanks) {
    QString forbidden;
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != u'\t' && c != u'\n' && c != u'\r')
            forbidden += QChar(c);
    forbidden += QChar(0xFFFE);
    forbidden += QChar(0xFFFF);
    EXPECT_EQ(XmlEscaped("a" + forbidden + "b"), "a" + QString(forbidden.size(), u' ') + "b");
    // What XML allows stays, also next to a blanked character.
    const QString allowed = QStringLiteral("\tă\u00A0\uFFFD\U0001F600");
    EXPECT_EQ(XmlEscaped(allowed), allowed);
    EXPECT_EQ(XmlEscaped(QStringLiteral("\x01\r\x1F\n")), " &#13; &#10;");

    OrderDocumentInput in;
    in.shopItem = QStringLiteral("12\x0B.Shop");
    in.lines = Lines({{"I" + QString(QChar(0)) + "1", "x", "1", "Stang", "0", "0"}});
    const QString doc = OrderDocument(in, Fixed(kNow));
    EXPECT_TRUE(doc.contains("\nPartnerAddressId=\"12 \"\n")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("\nItemId=\"I 1\"\n")) << doc.toStdString();
}

TEST(OrderDocument, SideIsComparedExactly) {
    const struct {
        const char* cell;
        const char* side;
    } cases[] = {{"Stang", "L"},    {"Drept", "R"},    {"N/A", "null"},    {"", "null"},
                 {"stang", "null"}, {"DREPT", "null"}, {" Stang", "null"}, {"Drept ", "null"}};
    for (const auto& c : cases) {
        OrderDocumentInput in;
        in.lines = Lines({{"1", "x", "1", c.cell, "0", "0"}});
        const QString doc = OrderDocument(in, Fixed(kNow));
        EXPECT_TRUE(doc.contains(QStringLiteral("\nSide=\"%1\"\n").arg(c.side))) << c.cell;
    }
}

TEST(OrderDocument, CodesAreTheTextBeforeTheFirstDot) {
    OrderDocumentInput in;
    in.montaj = true;
    in.shopItem = "NoDotHere";
    in.frameItem = "12.Pin-change.v2";
    in.lines = Lines({{"1", "x", "1", "Stang", "0", "0"}});
    const QString doc = OrderDocument(in, Fixed(kNow));
    EXPECT_TRUE(doc.contains("\nPartnerAddressId=\"\"\n")) << doc.toStdString();
    EXPECT_TRUE(doc.contains("FrameType=\"12\"\n")) << doc.toStdString();
}

TEST(OrderDocument, ClockIsReadForEveryBlockAndNothingElse) {
    int reads = 0;
    const LocalClock ticking = [&reads] {
        return QDateTime(QDate(2026, 3, 7), QTime(23, 59, 0)).addSecs(60 * reads++);
    };
    OrderDocumentInput in;
    in.orderNo = "ZUDA1";
    in.lines = Lines({{"1", "a", "1", "N/A", "0", "0"},
                      {"2", "b", "1", "N/A", "1", "0"},
                      {"3", "c", "1", "N/A", "2", "0"}});
    const QString doc = OrderDocument(in, ticking);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(doc.count("OrderNo=\"ZUDA1\""), 3);
    for (const char* date : {"2026.03.07 23:59", "2026.03.08 00:00", "2026.03.08 00:01"})
        EXPECT_TRUE(doc.contains(QStringLiteral("OrderDate=\"%1\"").arg(date))) << date;
}

TEST(OrderDocument, NoRowsLeavesTheTwoEnds) {
    EXPECT_EQ(OrderDocument({}, Fixed(kNow)), "<document>\n</document>");
}

TEST(TimeSeparator, FromTheLocaleShortTimeFormat) {
    EXPECT_EQ(TimeSeparator(QLocale::c()), ":");
    EXPECT_EQ(TimeSeparator(QLocale(QLocale::Romanian, QLocale::Romania)), ":");
    EXPECT_EQ(TimeSeparator(QLocale(QLocale::Finnish, QLocale::Finland)), ".");
}
