// libFuzzer target for the reference rows: clients, agents and products read from a reply as the
// start-up download does. The first byte picks the list, the rest is the reply.
#include "fuzz/FuzzInput.h"

#include "common/CodedItem.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "common/GridFilter.h"
#include "common/StringTable.h"
#include "shell/ReferenceData.h"
#include "shell/StockRule.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Both lists start with one entry, so the sizes show that each reply row appends one shop and one
// client after it rather than replacing it.
void CheckClients(std::string_view text) {
    const GatewayReply reply = GatewayReply::Read(text, kClientRowValues);
    QStringList shops{QStringLiteral("kept")};
    QStringList clients{QStringLiteral("kept")};
    AddClientRows(reply, shops, clients);
    FuzzCheck(shops.size() == reply.RowCount() + 1, "one shop per row");
    FuzzCheck(clients.size() == shops.size(), "shops and clients index-aligned");
    FuzzCheck(shops.first() == QStringLiteral("kept"), "earlier shops kept");
}

void CheckAgents(std::string_view text) {
    const GatewayReply reply = GatewayReply::Read(text, kAgentRowValues);
    // Starting empty, the list must end with exactly one agent per row.
    QStringList agents;
    AddAgentRows(reply, agents);
    FuzzCheck(agents.size() == reply.RowCount(), "one agent per row");
}

// The rows of table with a cell that holds term, found cell by cell.
std::vector<int> RowsHolding(const StringTable& table, const QString& term) {
    // The term is folded once and matched against each raw cell, giving a reference for the
    // filter's result.
    const FoldedSearchTerm folded(term);
    std::vector<int> rows;
    for (int row = 0; row < table.RowCount(); ++row)
        for (int col = 0; col < table.ColCount(); ++col)
            if (folded.FoundIn(table.Cell(col, row))) {
                rows.push_back(row);
                // A row is listed once however many of its cells match.
                break;
            }
    return rows;
}

void CheckProducts(std::string_view text) {
    const GatewayReply reply = GatewayReply::Read(text, kProductRowValues);
    StringTable catalogue(5, 0);
    // A stale row before the reading shows whether the catalogue is replaced or kept.
    catalogue.AppendRow({"old", "old", "0", "0", "L"});
    TextList barcodes;
    CodedItemList products;
    GatewayExchange exchange{QString()};
    FillProductRows(exchange, std::string(text), catalogue, barcodes, products);
    FuzzCheck(exchange.Success() == reply.Ok(), "a bad reply fails the exchange");
    // Only a failed reply that gave no rows must leave everything as it was; a failed reply that
    // still gave rows is checked like a good one below.
    if (!reply.Ok() && reply.RowCount() == 0) {
        FuzzCheck(catalogue.RowCount() == 1 && catalogue.Cell(0, 0) == QStringLiteral("old"),
                  "an unreadable reply leaves the catalogue");
        FuzzCheck(barcodes.isEmpty() && products.isEmpty(), "an unreadable reply adds nothing");
        return;
    }
    const int rows = reply.RowCount();
    FuzzCheck(catalogue.RowCount() == rows, "one catalogue row per reply row");
    FuzzCheck(barcodes.size() == rows && products.size() == rows, "lists aligned with the rows");
    for (int row = 0; row < rows; ++row) {
        // Column 3 holds the row's own index as text, which the search check below uses to map
        // filtered rows back.
        const std::vector<QString> expected{reply.Value(row, 0), reply.Value(row, 2),
                                            StockCell(reply.Value(row, 5)), QString::number(row),
                                            reply.Value(row, 6)};
        FuzzCheck(catalogue.Row(row) == expected, "the row's cells");
        FuzzCheck(barcodes[row] == reply.Value(row, 4), "barcode of the row");
        FuzzCheck(products[row] == CodedItem(reply.Value(row, 0), reply.Value(row, 2)),
                  "coded item of the row");
    }
    // The search text finds what a search cell by cell finds, for terms taken from the cells.
    FuzzCheck(catalogue.SearchText() != nullptr, "the catalogue has its search text");
    // Only the first three rows are probed, keeping each run short.
    for (int row = 0; row < std::min(rows, 3); ++row)
        for (const QString& cell : catalogue.Row(row)) {
            // The term is up to three characters starting at the end of the cell's first third; a
            // cell of 9 characters gives characters 3 to 5, and an empty cell gives an empty term.
            const QString term = cell.mid(cell.size() / 3, 3);
            StringTable found;
            FilterStringTable(term, &found, &catalogue);
            std::vector<int> foundRows;
            for (int k = 0; k < found.RowCount(); ++k)
                foundRows.push_back(found.Cell(3, k).toInt());
            // Terms holding a NUL are filtered but not compared.
            if (!term.contains(QChar(u'\0')))
                FuzzCheck(foundRows == RowsHolding(catalogue, term), "search hits");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text = FuzzText(data + 1, size - 1);
    // The first byte modulo 3 picks the list: 0 is clients, 1 is agents and anything else is
    // products, so a byte of 5 gives products.
    switch (data[0] % 3) {
    case 0:
        CheckClients(text);
        break;
    case 1:
        CheckAgents(text);
        break;
    default:
        CheckProducts(text);
    }
    return 0;
}
