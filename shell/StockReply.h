#pragma once

#include <QString>

#include <string>

class GatewayExchange;
class QDate;
class StringTable;

// A stock reply row must hold the quantity at position 5.
inline constexpr int kStockRowValues = 6;

// The stock list's rows from a stock reply, its text taken over: the article name (value 2) and
// the quantity (value 5) of every row, in reply order, exactly as the reply gives them. A bad
// reply clears the exchange's success flag and gives no rows.
StringTable StockRows(GatewayExchange& exchange, std::string&& text);

// "Stoc la data: dd.mm.yyyy".
QString StockTitle(const QDate& date);
