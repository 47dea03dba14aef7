// The order list rules: rows from a reply, the table, splitting text, the kept selection.
#include "OrderReplies.h"

#include "common/GatewayReply.h"
#include "history/OrderList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/QStringPrint.h"

namespace {
// The first row of an order-list reply as the list shows it; none when the reply is refused.
OrderListRow FirstListRow(std::string text) {
    // ReadRows calls the callback once per streamed row, and only the first call fills first,
    // because every later call finds it no longer empty; a refused reply never calls it, so the
    // result stays empty.
    OrderListRow first;
    GatewayReply::ReadRows(text, kOrderListReplyValues, [&first](const StreamedRow& row) {
        if (first.empty())
            first = OrderListRowOf(row);
    });
    return first;
}
} // namespace

TEST(OrderListRow, TakesEachColumnFromItsReplyPosition) {
    const std::string text = R"([["40017","2","ZU7-0503","CMZ40017","2024-03-05 10:22:13","Lansata",
        "Optiplus Vision SRL","Optica Brasov","DA","6","1","10231","5012","2.000",null,"A7",
        "In lucru","1","FZ40017"]])";
    // The list reorders the reply: order number (position 2), ERP number (3), status (5), the date
    // (4) cut to its day, client (6), fitting (8), shop (7), frame (9), printed (10), lab status
    // (16), document (0), site (1) and invoiced (17). Positions 11 to 15 and the invoice number
    // (18) are not shown.
    const OrderListRow expected{"ZU7-0503",
                                "CMZ40017",
                                "Lansata",
                                "2024-03-05",
                                "Optiplus Vision SRL",
                                "DA",
                                "Optica Brasov",
                                "6",
                                "1",
                                "In lucru",
                                "40017",
                                "2",
                                "1"};
    EXPECT_EQ(FirstListRow(text), expected);
    // The header count must equal the column count so headers and cells stay aligned.
    EXPECT_EQ(OrderListHeaders().size(), kOrderListColumns);
}

// Rows of 17 or 18 values carry no value [17], so invoiced shows "N/A", and only 19-value rows
// show the sent "1". The date keeps the part before the first space, so " 10:22" leaves an empty
// date.
TEST(OrderListRow, InvoicedAndOrderDateByTheRowsValues) {
    struct Case {
        int values;
        std::string date;
        const char* invoiced;
        const char* shownDate;
    } cases[] = {
        {17, "2024-03-05 10:22:13", "N/A", "2024-03-05"},
        {18, "2024-03-05 10:22:13", "N/A", "2024-03-05"},
        {19, "2024-03-05 10:22:13", "1", "2024-03-05"},
        {19, "2024-03-05", "1", "2024-03-05"}, // a plain date is kept whole
        {19, "", "1", ""},
        {19, " 10:22", "1", ""},
    };
    for (const Case& c : cases) {
        // invoiced is sent as "1" in every case, so "N/A" can only come from a row too short to
        // reach it.
        ReplyOrder order{.orderNo = "ZU7-1", .date = c.date, .invoiced = "1", .values = c.values};
        const std::string text = "[" + ReplyRow(order, 0) + "]";
        const OrderListRow row = FirstListRow(text);
        ASSERT_EQ(row.size(), size_t(kOrderListColumns)) << text;
        EXPECT_EQ(row[kColInvoiced], c.invoiced) << c.values;
        EXPECT_EQ(row[kColOrderDate], c.shownDate) << c.date;
    }
}

// One good row followed by a 16-value row fails the whole reply: no rows are counted and the table
// stays empty, rather than keeping the first row.
TEST(OrderListReply, RowsOfFewerThan17ValuesFailTheReply) {
    ReplyOrder shortOrder{.orderNo = "ZU7-2", .values = 16};
    const std::string text =
        "[" + ReplyRow({.orderNo = "ZU7-1"}, 0) + "," + ReplyRow(shortOrder, 1) + "]";
    GatewayExchange exchange("127.0.0.1:1");
    const OrderListReading reading = ReadOrderListTable(exchange, std::string(text), kSearchRowCap);
    EXPECT_FALSE(exchange.Success());
    EXPECT_EQ(reading.rows, 0);
    EXPECT_EQ(reading.table.RowCount(), 0);
}

TEST(OrderListTable, TakesTheFirstRowsInReplyOrderAndCountsThemAll) {
    // The cap only limits the table, while rows counts all 5 reply rows. Cap 3 keeps 3, cap 9
    // keeps all 5, and caps 0 and -1 keep none, as std::clamp(count, 0, 5) gives.
    for (const int count : {3, 9, 0, -1}) {
        GatewayExchange exchange("127.0.0.1:1");
        const OrderListReading reading = ReadOrderListTable(exchange, ManyOrders(5), count);
        ASSERT_TRUE(exchange.Success());
        EXPECT_EQ(reading.rows, 5);
        const StringTable& table = reading.table;
        ASSERT_EQ(table.RowCount(), std::clamp(count, 0, 5)) << count;
        EXPECT_EQ(table.ColCount(), kOrderListColumns);
        // Rows keep reply order, so table row r holds "ZU7-r", as ManyOrders numbers them.
        for (int row = 0; row < table.RowCount(); ++row)
            EXPECT_EQ(table.Cell(kColOrderNo, row), QString("ZU7-%1").arg(row));
    }
}

// Cases: the separator is matched whole (", " leaves "b,c" joined), empty fields and a trailing
// empty part are kept, and a positive max caps the parts and drops the rest (max 2 gives a, b),
// while 0 means no cap. An empty separator returns the text whole, empty text gives no parts, and
// a negative max gives none.
TEST(SplitString, PartsBetweenTheSeparators) {
    struct Case {
        const char* separator;
        const char* text;
        int max;
        QStringList parts;
    } cases[] = {
        {",", "a,b,c", 0, {"a", "b", "c"}},
        {",", "a,,c,", 0, {"a", "", "c", ""}},
        {",", ",", 0, {"", ""}},
        {", ", "a, b,c", 0, {"a", "b,c"}},
        {",", "a,b,c", 2, {"a", "b"}},
        {",", "a,b,c", 3, {"a", "b", "c"}},
        {",", "a,b,c", 7, {"a", "b", "c"}},
        {",", "abc", 1, {"abc"}},
        {";", "a,b", 0, {"a,b"}},
        {"", "a,b", 0, {"a,b"}},
        {"", "a,b", 1, {"a,b"}},
        {",", "", 0, {}},
        {"", "", 0, {}},
        {",", "a,b", -1, {}},
        {"", "a,b", -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.separator, c.text, c.max), c.parts)
            << '"' << c.separator << "\" \"" << c.text << "\" " << c.max;
}

// Duplicates are told apart by occurrence: index 2 is the second "5027.Oculus", so it maps to the
// second one in the new list (2), not the first (1). A selected item that is gone, or no selection
// (-1), gives -1.
TEST(KeptSelection, FollowsTheSelectedItem) {
    const QStringList before{"5012.Optiplus", "5027.Oculus", "5027.Oculus", "5033.Vedere"};
    EXPECT_EQ(KeptSelection(before, 2, before), 2);
    EXPECT_EQ(KeptSelection(before, 3, {"5001.Nou", "5012.Optiplus", "5033.Vedere"}), 2);
    EXPECT_EQ(KeptSelection(before, 2, {"5001.Nou", "5027.Oculus", "5027.Oculus"}), 2);
    EXPECT_EQ(KeptSelection(before, 3, {"5012.Optiplus"}), -1);
    EXPECT_EQ(KeptSelection(before, -1, before), -1);
}
