#pragma once

#include <QStringList>

#include <string>

class CodedItemList;
class GatewayExchange;
class GatewayReply;
class StringTable;
class TextList;

// Positions the reference replies must hold: the highest position read, plus one.
inline constexpr int kClientRowValues = 4;
inline constexpr int kAgentRowValues = 2;
inline constexpr int kProductRowValues = 7;

// Appends one shop and one client item per reply row, index-aligned.
void AddClientRows(const GatewayReply& reply, QStringList& shops, QStringList& shopClients);
void AddAgentRows(const GatewayReply& reply, QStringList& agents);
// Reads the product reply straight into a new catalogue, one row per reply row read (the rows
// before a bad row), with its search text, and makes the barcode and product lists that row's
// lists. A reply of which no row could be read leaves the catalogue as it was and the lists
// empty. A bad reply clears the exchange's success flag.
void FillProductRows(GatewayExchange& exchange, std::string&& reply, StringTable& catalogue,
                     TextList& barcodes, CodedItemList& products);
