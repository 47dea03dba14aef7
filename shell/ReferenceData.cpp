#include "ReferenceData.h"

#include "StockRule.h"
#include "common/CodedItem.h"
#include "common/GatewayReply.h"
#include "common/GridFilter.h"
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
    // The reply is read: the old rows go now rather than after the new ones are made, so the
    // two catalogues never take memory at once.
    catalogue = StringTable();
    StringTable filled(5, 0);
    filled.Reserve(rows);
    barcodes.reserve(barcodes.size() + rows);
    products.reserve(products.size() + rows);
    // The catalogue's texts first and the lists after: the product search scans every row on
    // each keystroke, and rows whose texts lie side by side on the heap scan two to three times
    // faster.
    for (int row = 0; row < rows; ++row)
        filled.AppendRow({reply.Value(row, 0), reply.Value(row, 2), StockCell(reply.Value(row, 5)),
                          QString::number(row), reply.Value(row, 6)});
    for (int row = 0; row < rows; ++row) {
        products.append(CodedItem(filled.Cell(0, row), filled.Cell(1, row)));
        barcodes.append(reply.Value(row, 4));
    }
    // The product search scans this folded copy; built here, it is replaced with the rows.
    AttachSearchText(filled);
    catalogue = std::move(filled);
}
