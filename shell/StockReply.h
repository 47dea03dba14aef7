#pragma once

#include <QString>

class GatewayReply;
class QDate;
class StringTable;

// A stock reply row must hold the quantity at position 5.
inline constexpr int kStockRowValues = 6;

// The stock list's rows from a stock reply: the article name (value 2) and the quantity
// (value 5) of every row, in reply order, exactly as the reply gives them.
StringTable StockRows(const GatewayReply& reply);

// "Stoc la data: dd.mm.yyyy".
QString StockTitle(const QDate& date);
