// The order ticket: the printer labels made from a print reply.
#include "orders/OrderTicket.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <string>
#include <vector>

namespace {

// One print-reply row: 16 values, the read positions filled with plain sample text.
struct ReplyRow {
    // Sixteen values in the row order the ticket reads: 1 order number, 2 date and time, 5 client,
    // 7 address, 11 item name, 12 quantity and 15 vial count. With these defaults each header
    // value fits on its own line, as kNumber, kClient and kAddress expect.
    QStringList values = {"7",    "ZUDA12345",   "2026-12-15 10:42:00",
                          "CMZ7", "P1",          "Client A",
                          "CA",   "Str. Mare 1", "IT1",
                          "590",  "L",           "Lentila 1",
                          "2",    "NU",          "",
                          "2"};
    // Returns the row itself so that several Set calls chain on a temporary ReplyRow. The position
    // must be below the row's size.
    ReplyRow& Set(int position, const QString& value) {
        values[position] = value;
        return *this;
    }
};

// Builds the reply text OrderTicket takes: a compact JSON array with one inner array of strings
// per row, kept in row order.
std::string Reply(const std::vector<ReplyRow>& rows) {
    QJsonArray array;
    for (const ReplyRow& row : rows)
        array.append(QJsonArray::fromStringList(row.values));
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// The label text of the given lines: LF after each, then "PRINT", LF and the empty line's LF.
std::string Label(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text + "PRINT\n\n";
}

// Turns the labels into std::string so they compare with Label and Header output. A reply that
// gives no ticket becomes the single entry "(no ticket)", so a failing comparison shows that text
// instead of crashing on an empty optional.
std::vector<std::string> Labels(const std::string& reply, bool montaj = false) {
    const auto labels = OrderTicket(reply, montaj);
    if (!labels)
        return {"(no ticket)"};
    std::vector<std::string> texts;
    for (const QByteArray& label : *labels)
        texts.push_back(label.toStdString());
    return texts;
}

// Builds the expected first label. After the three setup lines comes the optional fitting banner,
// then the number, client and address lines, each one or two lines long. The vial count and the
// date always sit at fixed positions at the bottom.
std::string Header(const std::vector<std::string>& number, const std::vector<std::string>& client,
                   const std::vector<std::string>& address, const std::string& date,
                   bool montaj = false, const std::string& vials = "2") {
    std::vector<std::string> lines = {"! 0 200 200 360 1", "ON-FEED IGNORE", "POSTFEED IGNORE"};
    if (montaj)
        lines.push_back("T 4 1 5 0 ======= MONTAJ ========");
    lines.insert(lines.end(), number.begin(), number.end());
    lines.insert(lines.end(), client.begin(), client.end());
    lines.insert(lines.end(), address.begin(), address.end());
    lines.push_back("T 5 0 5 296 Nr. Sticlute: " + vials);
    lines.push_back("T 5 0 28 338 Data comada : " + date);
    return Label(lines);
}

// Header lines for the default row, where every value fits beside its caption.
const std::vector<std::string> kNumber = {"T 4 0 5 94 Comanda Nr.: ZUDA12345"};
const std::vector<std::string> kClient = {"T 4 0 5 172 Client: Client A"};
const std::vector<std::string> kAddress = {"T 5 0 5 236 Adresa: Str. Mare 1"};

// Repeats a character that takes two bytes in UTF-8. This shows that the length limits count
// characters, not bytes.
QString Repeat(const char* unit, int count) {
    return QString::fromUtf8(unit).repeated(count);
}

} // namespace

// Each case changes one value of the default row and gives the expected header lines. The limits
// traced here: a number of up to 11 characters fits beside its caption. From 12 on it moves to a
// second line cut to 19. A client of up to 17 fits, and longer ones move to a second line cut to
// 31. An address of up to 34 fits, and the rest goes to a second line, so 70 characters split into
// 34 and 36.
TEST(OrderTicketTest, HeaderLabelLinesFollowTheValueLengths) {
    const std::string n11 = "ABCDEFGHIJK", n12 = n11 + "L", n19 = "ABCDEFGHIJKLMNOPQRS";
    const std::string c17 = "Optica Vedere Bun", c18 = c17 + "a";
    const std::string c31 = "Optica Vedere Buna Centrul Vech", c32 = c31 + "i";
    const std::string a34 = "Strada Mihai Eminescu nr. 12, bl A";
    // position is the row index to overwrite; number, client, address and date are the expected
    // header parts.
    const struct {
        const char* what;
        int position;
        QString value;
        std::vector<std::string> number, client, address;
        std::string date;
    } cases[] = {
        {"number of 11",
         1,
         QString::fromStdString(n11),
         {"T 4 0 5 94 Comanda Nr.: " + n11},
         kClient,
         kAddress,
         "2026-12-15"},
        {"number of 12",
         1,
         QString::fromStdString(n12),
         {"T 4 0 5 94 Comanda Nr.:", "T 5 1 287 95 " + n12},
         kClient,
         kAddress,
         "2026-12-15"},
        {"number of 19",
         1,
         QString::fromStdString(n19),
         {"T 4 0 5 94 Comanda Nr.:", "T 5 1 287 95 " + n19},
         kClient,
         kAddress,
         "2026-12-15"},
        {"number of 20",
         1,
         QString::fromStdString(n19 + "T"),
         {"T 4 0 5 94 Comanda Nr.:", "T 5 1 287 95 " + n19},
         kClient,
         kAddress,
         "2026-12-15"},
        {"number of 25",
         1,
         QString::fromStdString(n19 + "TUVWXY"),
         {"T 4 0 5 94 Comanda Nr.:", "T 5 1 287 95 " + n19},
         kClient,
         kAddress,
         "2026-12-15"},
        {"client of 17",
         5,
         QString::fromStdString(c17),
         kNumber,
         {"T 4 0 5 172 Client: " + c17},
         kAddress,
         "2026-12-15"},
        {"client of 18",
         5,
         QString::fromStdString(c18),
         kNumber,
         {"T 4 0 5 172 Client:", "T 5 1 138 173 " + c18},
         kAddress,
         "2026-12-15"},
        {"client of 31",
         5,
         QString::fromStdString(c31),
         kNumber,
         {"T 4 0 5 172 Client:", "T 5 1 138 173 " + c31},
         kAddress,
         "2026-12-15"},
        {"client of 32",
         5,
         QString::fromStdString(c32),
         kNumber,
         {"T 4 0 5 172 Client:", "T 5 1 138 173 " + c31},
         kAddress,
         "2026-12-15"},
        {"client of 40",
         5,
         QString::fromStdString(c31 + "123456789"),
         kNumber,
         {"T 4 0 5 172 Client:", "T 5 1 138 173 " + c31},
         kAddress,
         "2026-12-15"},
        {"31-letter client with diacritics",
         5,
         Repeat("ș", 31),
         kNumber,
         {"T 4 0 5 172 Client:", "T 5 1 138 173 " + Repeat("ș", 31).toStdString()},
         kAddress,
         "2026-12-15"},
        {"40-letter client with diacritics",
         5,
         Repeat("ă", 40),
         kNumber,
         {"T 4 0 5 172 Client:", "T 5 1 138 173 " + Repeat("ă", 31).toStdString()},
         kAddress,
         "2026-12-15"},
        {"address of 34",
         7,
         QString::fromStdString(a34),
         kNumber,
         kClient,
         {"T 5 0 5 236 Adresa: " + a34},
         "2026-12-15"},
        {"address of 35",
         7,
         QString::fromStdString(a34 + "X"),
         kNumber,
         kClient,
         {"T 5 0 5 236 Adresa: " + a34, "T 5 0 5 266 X"},
         "2026-12-15"},
        {"address of 70",
         7,
         QString::fromStdString(a34 + a34 + "YZ"),
         kNumber,
         kClient,
         {"T 5 0 5 236 Adresa: " + a34, "T 5 0 5 266 " + a34 + "YZ"},
         "2026-12-15"},
        {"short date", 2, "2026-1-5", kNumber, kClient, kAddress, "2026-1-5"},
        {"line breaks in a value",
         5,
         "A\r\nB\nC",
         kNumber,
         {"T 4 0 5 172 Client: A  B C"},
         kAddress,
         "2026-12-15"},
    };
    // SCOPED_TRACE names the failing case, since all cases share one assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One row always gives two labels, the header and the items label. Only the header is
        // checked here.
        const std::vector<std::string> labels =
            Labels(Reply({ReplyRow().Set(c.position, c.value)}));
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0], Header(c.number, c.client, c.address, c.date));
    }
}

// With montaj set, the banner is the fourth line, right after POSTFEED. Without it, the header is
// unchanged.
TEST(OrderTicketTest, FittingBannerComesRightAfterPostfeed) {
    const std::string reply = Reply({ReplyRow()});
    EXPECT_EQ(Labels(reply, true)[0], Header(kNumber, kClient, kAddress, "2026-12-15", true));
    EXPECT_EQ(Labels(reply, false)[0], Header(kNumber, kClient, kAddress, "2026-12-15", false));
}

TEST(OrderTicketTest, ItemsLabelForOneToFourRows) {
    // Row i gets number NRi, name NAMEi and quantity QTYi, so each label line shows which row it
    // came from.
    auto rows = [](int n) {
        std::vector<ReplyRow> out;
        for (int i = 0; i < n; ++i)
            out.push_back(ReplyRow()
                              .Set(1, QStringLiteral("NR%1").arg(i))
                              .Set(11, QStringLiteral("NAME%1").arg(i))
                              .Set(12, QStringLiteral("QTY%1").arg(i)));
        return out;
    };
    // With up to four rows, all items share one label that grows by 50 dots per row. One row gives
    // height 365 and box bottom 135, two give 415 and 185, four give 515 and 285. The barcode sits
    // 40 below the box (175, 225, 325) and holds the last row's number.
    const struct {
        int n;
        std::string items;
    } cases[] = {
        {1, Label({"! 0 0 200 365 1", "BOX 26 0 524 135 8", "L 345 2 345 130 2", "L 30 75 520 75 2",
                   "T 5 1 116 19 Denumire", "T 5 1 383 19 Cantitate", "T 5 0 40 88 NAME0",
                   "T 5 0 385 88 QTY0", "BT 7 0 3", "B 128 2 30 90 9 175 NR0"})},
        {2, Label({"! 0 0 200 415 1", "BOX 26 0 524 185 8", "L 345 2 345 180 2", "L 30 75 520 75 2",
                   "L 30 125 520 125 2", "T 5 1 116 19 Denumire", "T 5 1 383 19 Cantitate",
                   "T 5 0 40 88 NAME0", "T 5 0 385 88 QTY0", "T 5 0 40 138 NAME1",
                   "T 5 0 385 138 QTY1", "BT 7 0 3", "B 128 2 30 90 9 225 NR1"})},
        {4, Label({"! 0 0 200 515 1", "BOX 26 0 524 285 8", "L 345 2 345 280 2", "L 30 75 520 75 2",
                   "L 30 125 520 125 2", "L 30 175 520 175 2", "L 30 225 520 225 2",
                   "T 5 1 116 19 Denumire", "T 5 1 383 19 Cantitate", "T 5 0 40 88 NAME0",
                   "T 5 0 385 88 QTY0", "T 5 0 40 138 NAME1", "T 5 0 385 138 QTY1",
                   "T 5 0 40 188 NAME2", "T 5 0 385 188 QTY2", "T 5 0 40 238 NAME3",
                   "T 5 0 385 238 QTY3", "BT 7 0 3", "B 128 2 30 90 9 325 NR3"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const std::vector<std::string> labels = Labels(Reply(rows(c.n)));
        ASSERT_EQ(labels.size(), 2u);
        // The header reads row 0 only.
        EXPECT_EQ(labels[0],
                  Header({"T 4 0 5 94 Comanda Nr.: NR0"}, kClient, kAddress, "2026-12-15"));
        EXPECT_EQ(labels[1], c.items);
    }
}

// Five rows give seven labels: the header, a title label with the column captions, then one label
// per row.
TEST(OrderTicketTest, FiveRowsGiveATitleAndOneLabelPerRowWithTheBarcodeLast) {
    std::vector<ReplyRow> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(ReplyRow()
                           .Set(1, QStringLiteral("NR%1").arg(i))
                           .Set(11, QStringLiteral("NAME%1").arg(i))
                           .Set(12, QStringLiteral("QTY%1").arg(i)));
    const std::vector<std::string> labels = Labels(Reply(rows));
    // The first four row labels are 60 high, with no barcode.
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels[1], Label({"! 0 0 200 80 1", "L 345 2 345 80 2", "L 30 2 520 2 2",
                                "L 30 2 30 80 2", "L 520 2 520 80 2", "L 30 75 520 75 2",
                                "T 5 1 116 19 Denumire", "T 5 1 383 19 Cantitate"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(labels[2 + i],
                  Label({"! 0 0 200 60 1", "L 345 0 345 60 2", "L 30 50 520 50 2", "L 30 0 30 60 2",
                         "L 520 0 520 60 2", "T 5 0 40 13 NAME" + std::to_string(i),
                         "T 5 0 385 13 QTY" + std::to_string(i)}))
            << i;
    // The last row's label grows to 300 and carries the barcode of that row's number.
    EXPECT_EQ(labels[6], Label({"! 0 0 200 300 1", "L 345 0 345 50 2", "L 30 50 520 50 2",
                                "L 30 0 30 50 2", "L 520 0 520 50 2", "T 5 0 40 13 NAME4",
                                "T 5 0 385 13 QTY4", "BT 7 0 3", "B 128 2 30 90 9 110 NR4"}));
}

// Checks the bytes of the labels: text goes out as UTF-8, and a byte-order mark inside a value is
// printed as it stands.
TEST(OrderTicketTest, TextIsUtf8WithNothingAddedOrDropped) {
    const QString bom(QChar(0xFEFF));
    const auto labels = OrderTicket(Reply({ReplyRow()
                                               .Set(11, QString::fromUtf8("Lentilă ș"))
                                               .Set(12, bom + "1")
                                               .Set(1, bom + "Z7")}),
                                    false);
    ASSERT_TRUE(labels);
    // Label 1 is the items label. Its name line must hold the UTF-8 bytes of the value set at
    // position 11.
    const QByteArray& items = (*labels)[1];
    EXPECT_TRUE(items.contains("T 5 0 40 88 Lentil\xC4\x83 \xC8\x99\n"));
    // A byte-order mark starting a value is part of it, as the reply reader keeps it.
    EXPECT_TRUE(items.contains("T 5 0 385 88 \xEF\xBB\xBF"
                               "1\n"));
    // The items label ends with the barcode line, so the number with its mark comes right before
    // PRINT.
    EXPECT_TRUE(items.endsWith(" \xEF\xBB\xBFZ7\nPRINT\n\n"));
    EXPECT_TRUE((*labels)[0].contains("Comanda Nr.: \xEF\xBB\xBFZ7\n"));
    // Rules for every label: no carriage returns, no byte-order mark at the start, the setup
    // command first, and PRINT with an empty line last.
    for (const QByteArray& label : *labels) {
        EXPECT_FALSE(label.contains('\r'));
        EXPECT_FALSE(label.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(label.startsWith("! 0 "));
        EXPECT_TRUE(label.endsWith("\nPRINT\n\n"));
    }
}

// Each line feed, carriage return, escape or delete character becomes one space, so a value cannot
// end a text line and start a printer command. "1\r\n" becomes "1  ", and "3\x7f" becomes "3 ".
TEST(OrderTicketTest, ControlCharactersInAValueAddNoPrinterCommand) {
    const std::vector<std::string> labels =
        Labels(Reply({ReplyRow()
                          .Set(11, "X\nPRINT\n! 0 200 200 100 1")
                          .Set(12, "1\r\n")
                          .Set(1, "C\x1b"
                                  "D")
                          .Set(15, "3\x7f")}));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], Header({"T 4 0 5 94 Comanda Nr.: C D"}, kClient, kAddress, "2026-12-15",
                                false, "3 "));
    // A tab is no command: it stays.
    const std::vector<std::string> tabbed = Labels(Reply({ReplyRow().Set(11, "A\tB")}));
    ASSERT_EQ(tabbed.size(), 2u);
    EXPECT_NE(tabbed[1].find("T 5 0 40 88 A\tB\n"), std::string::npos);
    EXPECT_EQ(labels[1], Label({"! 0 0 200 365 1", "BOX 26 0 524 135 8", "L 345 2 345 130 2",
                                "L 30 75 520 75 2", "T 5 1 116 19 Denumire",
                                "T 5 1 383 19 Cantitate", "T 5 0 40 88 X PRINT ! 0 200 200 100 1",
                                "T 5 0 385 88 1  ", "BT 7 0 3", "B 128 2 30 90 9 175 C D"}));
}

// Row 0 must have all 16 values and every later row at least 13. Anything else that does not parse
// as such an array of string arrays gives no ticket.
TEST(OrderTicketTest, NoTicketForAReplyWithoutTheReadPositions) {
    ReplyRow short0;
    short0.values.removeLast(); // 15 values
    ReplyRow short1;
    short1.values = short1.values.mid(0, 12);
    ReplyRow row1;
    row1.values = row1.values.mid(0, 13); // later rows need 13 values only
    // Writes a plain marker through the JSON encoder, then swaps in raw bytes: a two-byte lead
    // followed by a byte that cannot continue it. This makes the reply text invalid UTF-8.
    std::string invalidUtf8 = Reply({ReplyRow().Set(5, "@@")});
    invalidUtf8.replace(invalidUtf8.find("@@"), 2, "\xC3\x28");
    const struct {
        const char* what;
        std::string reply;
        bool ticket;
    } cases[] = {
        {"not an array", R"({"a":1})", false},
        {"empty text", "", false},
        {"no rows", "[]", false},
        {"a row not an array", R"([["1"],"x"])", false},
        {"15 values in row 0", Reply({short0}), false},
        {"12 values in row 1", Reply({ReplyRow(), short1}), false},
        {"13 values in row 1", Reply({ReplyRow(), row1}), true},
        {"invalid UTF-8", invalidUtf8, false},
        {"truncated", Reply({ReplyRow()}).substr(0, 40), false},
    };
    // Only whether a ticket exists is checked, not its labels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OrderTicket(c.reply, false).has_value(), c.ticket);
    }
}
