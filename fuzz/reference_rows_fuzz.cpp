// libFuzzer target for the reference rows: clients, agents and products read from a reply as the
// start-up download does. The first byte picks the list, the rest is the reply.
#include "fuzz/FuzzInput.h"

#include "common/GatewayReply.h"
#include "common/StringTable.h"
#include "shell/ReferenceData.h"

#include <QStringList>

namespace {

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
    QStringList agents;
    AddAgentRows(reply, agents);
    FuzzCheck(agents.size() == reply.RowCount(), "one agent per row");
}

void CheckProducts(std::string_view text) {
    const GatewayReply reply = GatewayReply::Read(text, kProductRowValues);
    StringTable catalogue(5, 0);
    catalogue.AppendRow({"old", "old", "0", "0", "L"});
    QStringList barcodes;
    QStringList products;
    FillProductRows(reply, catalogue, barcodes, products);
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
        FuzzCheck(catalogue.Cell(3, row) == QString::number(row), "row index cell");
        FuzzCheck(catalogue.Cell(0, row) == reply.Value(row, 0), "product code cell");
        FuzzCheck(barcodes[row] == reply.Value(row, 4), "barcode of the row");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text = FuzzText(data + 1, size - 1);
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
