#include "shell/StockReply.h"
#include "common/GatewayReply.h"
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

TEST(StockReply, TakesNameAndQuantityAsTheReplyWritesThem) {
    const GatewayReply reply =
        GatewayReply::Read(R"([["1","LM1","Lentila 1.5",0,"D",12.000,"extra"],)"
                           R"([2,"LM2"," Rama  ",true,"D","0.500"],)"
                           R"([3,"LM3","Lentilă ȘȚ\"ăî",null,"D",null],)"
                           R"([4,"LM4","",false,"D","12"]])",
                           kStockRowValues);
    ASSERT_TRUE(reply.Ok()) << reply.Error().toStdString();
    const StringTable rows = StockRows(reply);
    EXPECT_EQ(rows.ColCount(), 2);
    EXPECT_EQ(Rows(rows), (std::vector<std::vector<QString>>{{"Lentila 1.5", "12.000"},
                                                             {" Rama  ", "0.500"},
                                                             {"Lentilă ȘȚ\"ăî", "null"},
                                                             {"", "12"}}));
}

TEST(StockReply, EmptyReplyGivesNoRows) {
    const GatewayReply reply = GatewayReply::Read("[]", kStockRowValues);
    ASSERT_TRUE(reply.Ok());
    const StringTable rows = StockRows(reply);
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_EQ(rows.ColCount(), 2);
}

TEST(StockReply, TitleCarriesDayMonthYear) {
    EXPECT_EQ(StockTitle(QDate(2024, 3, 5)), "Stoc la data: 05.03.2024");
    EXPECT_EQ(StockTitle(QDate(1999, 12, 31)), "Stoc la data: 31.12.1999");
}
