// libFuzzer target for the stock rows: a stock reply read as the download reads it, its rows as
// the stock list shows them.
#include "fuzz/FuzzInput.h"

#include "common/GatewayReply.h"
#include "common/StringTable.h"
#include "shell/StockReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GatewayReply reply = GatewayReply::Read(FuzzText(data, size), kStockRowValues);
    if (!reply.Ok())
        return 0; // the download fails; no rows are shown
    const StringTable rows = StockRows(reply);
    FuzzCheck(rows.ColCount() == 2, "name and quantity");
    FuzzCheck(rows.RowCount() == reply.RowCount(), "one stock row per reply row");
    for (int row = 0; row < rows.RowCount(); ++row) {
        FuzzCheck(reply.ValueCount(row) >= kStockRowValues, "a short row was kept");
        FuzzCheck(rows.Cell(0, row) == reply.Value(row, 2), "the article name, as given");
        FuzzCheck(rows.Cell(1, row) == reply.Value(row, 5), "the quantity, as given");
    }
    return 0;
}
