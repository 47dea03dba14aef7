#include "ReferenceData.h"

#include "StockRule.h"
#include "common/CodedItem.h"
#include "common/GatewayReply.h"
#include "common/StringTable.h"

void AddClientRows(const GatewayReply& reply, QStringList& shops, QStringList& shopClients) {
    for (int row = 0; row < reply.RowCount(); ++row) {
        shops.append(CodedItem(reply.Value(row, 0), reply.Value(row, 1)));
        shopClients.append(CodedItem(reply.Value(row, 2), reply.Value(row, 3)));
    }
}

void AddAgentRows(const GatewayReply& reply, QStringList& agents) {
    for (int row = 0; row < reply.RowCount(); ++row)
        agents.append(CodedItem(reply.Value(row, 0), reply.Value(row, 1)));
}

void FillProductRows(const GatewayReply& reply, StringTable& catalogue, QStringList& barcodes,
                     QStringList& products) {
    if (!reply.Ok() && reply.RowCount() == 0)
        return;
    const int rows = reply.RowCount();
    StringTable filled(5, 0);
    filled.Reserve(rows);
    barcodes.reserve(barcodes.size() + rows);
    products.reserve(products.size() + rows);
    for (int row = 0; row < rows; ++row) {
        QString itemId = reply.Value(row, 0);
        QString name = reply.Value(row, 2);
        products.append(CodedItem(itemId, name));
        barcodes.append(reply.Value(row, 4));
        filled.AppendRow({std::move(itemId), std::move(name), StockCell(reply.Value(row, 5)),
                          QString::number(row), reply.Value(row, 6)});
    }
    catalogue = std::move(filled);
}
