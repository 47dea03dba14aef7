#include "ReferenceData.h"

#include "AppState.h"
#include "StockRule.h"
#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "common/GridFilter.h"
#include "common/StringTable.h"
#include "common/TextColumn.h"

#include <charconv>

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

void FillProductRows(GatewayExchange& exchange, std::string&& text, StringTable& catalogue,
                     TextList& barcodes, CodedItemList& products) {
    // No column holds more than the reply's bytes; what a bound does not use is never touched.
    const size_t bound = text.size();
    const GatewayReply reply = exchange.Read(std::move(text), kProductRowValues);
    if (!reply.Ok() && reply.RowCount() == 0)
        return;
    // The reply is read: the old rows go now rather than after the new ones are made, so the
    // two catalogues never take memory at once.
    catalogue = StringTable();
    StringTable filled(kProductCatalogueColumns, 0);
    TextColumn barcodeColumn;
    // The product search scans this folded copy; made in the same pass, it is replaced with the
    // rows.
    FoldedRows::Builder searchText;
    const int rows = reply.RowCount();
    filled.Reserve(rows, bound);
    barcodeColumn.Reserve(rows, bound);
    searchText.Reserve(rows, bound + size_t(rows) * kProductCatalogueColumns);
    char number[16];
    for (int row = 0; row < rows; ++row) {
        const auto end = std::to_chars(number, number + sizeof number, row).ptr;
        const std::string_view cells[kProductCatalogueColumns] = {
            reply.RawValue(row, 0), reply.RawValue(row, 2), StockCell(reply.RawValue(row, 5)),
            std::string_view(number, static_cast<size_t>(end - number)), reply.RawValue(row, 6)};
        filled.AppendRowUtf8({cells[0], cells[1], cells[2], cells[3], cells[4]});
        searchText.AddRow(cells, kProductCatalogueColumns);
        barcodeColumn.Append(reply.RawValue(row, 4));
    }
    filled.ShrinkToFit();
    barcodeColumn.ShrinkToFit();
    filled.SetSearchText(searchText.Finish());
    catalogue = std::move(filled);
    barcodes.Assign(std::move(barcodeColumn));
    products = CodedItemList(catalogue, 0, 1, rows);
}
