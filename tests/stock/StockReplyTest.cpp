// The stock reply: names and quantities as written, bad replies, the dated title.
#include "shell/StockReply.h"
#include "common/GatewayExchange.h"
#include "common/StringTable.h"

#include <gtest/gtest.h>

#include <QDate>

#include "support/QStringPrint.h"

namespace {
std::vector<std::vector<QString>> Rows(const StringTable& table) {
    std::vector<std::vector<QString>> rows;
    for (int row = 0; row < table.RowCount(); ++row)
        rows.push_back(table.Row(row));
    return rows;
}
} // namespace

// The exchange records whether StockRows succeeded and its error. The third value is taken as the
// name and the sixth as the quantity, and a seventh is ignored. A quoted value is shown unquoted,
// an unquoted value as written, such as 12.000 or null, and an empty name is kept.
TEST(StockReply, TakesNameAndQuantityAsTheReplyWritesThem) {
    GatewayExchange exchange("127.0.0.1:1");
    const StringTable rows =
        StockRows(exchange, R"([["1","LM1","Lentila 1.5",0,"D",12.000,"extra"],)"
                            R"([2,"LM2"," Rama  ",true,"D","0.500"],)"
                            R"([3,"LM3","Lentilă ȘȚ\"ăî",null,"D",null],)"
                            R"([4,"LM4","",false,"D","12"]])");
    ASSERT_TRUE(exchange.Success()) << exchange.LastError().toStdString();
    EXPECT_EQ(rows.ColCount(), 2);
    EXPECT_EQ(Rows(rows), (std::vector<std::vector<QString>>{{"Lentila 1.5", "12.000"},
                                                             {" Rama  ", "0.500"},
                                                             {"Lentilă ȘȚ\"ăî", "null"},
                                                             {"", "12"}}));
}

// "[]" succeeds with no rows. A row of five values or trailing text after the array fails, and
// also drops the good row before it. The table has two columns even with no rows.
TEST(StockReply, EmptyOrBadReplyGivesNoRows) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"[]", true},
        // The rows before a bad one are not shown either.
        {R"([[1,"LM1","A",0,"D",1],[2,"LM2","B",0,"D"]])", false},
        {R"([[1,"LM1","A",0,"D",1]] x)", false},
    };
    for (const Case& c : cases) {
        GatewayExchange exchange("127.0.0.1:1");
        const StringTable rows = StockRows(exchange, c.text);
        EXPECT_EQ(exchange.Success(), c.ok) << c.text;
        EXPECT_EQ(rows.RowCount(), 0) << c.text;
        EXPECT_EQ(rows.ColCount(), 2);
    }
}

// Day and month are zero-padded, and the order is day.month.year.
TEST(StockReply, TitleCarriesDayMonthYear) {
    EXPECT_EQ(StockTitle(QDate(2024, 3, 5)), "Stoc la data: 05.03.2024");
    EXPECT_EQ(StockTitle(QDate(1999, 12, 31)), "Stoc la data: 31.12.1999");
}
