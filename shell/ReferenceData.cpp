#include "ReferenceData.h"

#include "StockRule.h"
#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "common/GridFilter.h"
#include "common/StringTable.h"
#include "common/TextColumn.h"
#include "state/AppState.h"

#include <algorithm>
#include <charconv>
#include <climits>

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
    // Bounds from the reply's size: no column holds more than its bytes, and a row takes at
    // least 16 of them ("[1,1,1,1,1,1,1],"). What a bound does not use is never touched.
    const size_t bound = text.size();
    const int rowBound = static_cast<int>(std::min<size_t>(bound / 16 + 1, INT_MAX));
    StringTable filled(kProductCatalogueColumns, 0);
    TextColumn barcodeColumn;
    // The product search scans this folded copy; made in the same pass, it is replaced with the
    // rows.
    FoldedRows::Builder searchText;
    bool reserved = false;
    char number[16];
    const ReplyStatus status =
        exchange.ReadRows(std::move(text), kProductRowValues, [&](const StreamedRow& row) {
            if (!reserved) {
                // A row is read: the old rows go now rather than after the new ones are made,
                // so the two catalogues never take memory at once.
                catalogue = StringTable();
                filled.Reserve(rowBound, bound);
                barcodeColumn.Reserve(rowBound, bound);
                searchText.Reserve(rowBound, bound + size_t(rowBound) * 16);
                reserved = true;
            }
            const int rowNumber = filled.RowCount();
            const auto end = std::to_chars(number, number + sizeof number, rowNumber).ptr;
            const std::string_view cells[kProductCatalogueColumns] = {
                row.RawValue(0), row.RawValue(2), StockCell(row.RawValue(5)),
                std::string_view(number, static_cast<size_t>(end - number)), row.RawValue(6)};
            filled.AppendRowUtf8({cells[0], cells[1], cells[2], cells[3], cells[4]});
            searchText.AddRow(cells, kProductCatalogueColumns);
            barcodeColumn.Append(row.RawValue(4));
        });
    if (!status.ok && status.rows == 0)
        return;
    filled.ShrinkToFit();
    barcodeColumn.ShrinkToFit();
    filled.SetSearchText(searchText.Finish());
    catalogue = std::move(filled);
    barcodes.Assign(std::move(barcodeColumn));
    products = CodedItemList(catalogue, 0, 1, status.rows);
}
