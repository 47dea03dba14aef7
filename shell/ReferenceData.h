#pragma once

#include <QStringList>

class GatewayReply;
class StringTable;

// Positions the reference replies must hold: the highest position read, plus one.
inline constexpr int kClientRowValues = 4;
inline constexpr int kAgentRowValues = 2;
inline constexpr int kProductRowValues = 7;

// Appends one shop and one client item per reply row, index-aligned.
void AddClientRows(const GatewayReply& reply, QStringList& shops, QStringList& shopClients);
void AddAgentRows(const GatewayReply& reply, QStringList& agents);
// Gives the catalogue exactly one row per reply row read and appends each product's barcode and
// coded item. A reply that could not be read at all leaves the catalogue as it was.
void FillProductRows(const GatewayReply& reply, StringTable& catalogue, QStringList& barcodes,
                     QStringList& products);
