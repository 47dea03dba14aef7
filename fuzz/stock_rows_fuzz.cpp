// libFuzzer target for the stock rows: a stock reply read as the download reads it, its rows as
// the stock list shows them.
#include "fuzz/FuzzInput.h"

#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "common/StringTable.h"
#include "shell/StockReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzText(data, size);
    // The reply read by position, to hold the streamed rows against.
    const GatewayReply reply = GatewayReply::Read(text, kStockRowValues);
    GatewayExchange exchange("127.0.0.1:1");
    const StringTable rows = StockRows(exchange, std::string(text));
    FuzzCheck(exchange.Success() == reply.Ok(), "the download fails exactly on a bad reply");
    FuzzCheck(rows.ColCount() == 2, "name and quantity");
    if (!reply.Ok()) {
        FuzzCheck(rows.RowCount() == 0, "no rows are shown of a bad reply");
        return 0;
    }
    FuzzCheck(rows.RowCount() == reply.RowCount(), "one stock row per reply row");
    for (int row = 0; row < rows.RowCount(); ++row) {
        FuzzCheck(reply.ValueCount(row) >= kStockRowValues, "a short row was kept");
        FuzzCheck(rows.Cell(0, row) == reply.Value(row, 2), "the article name, as given");
        FuzzCheck(rows.Cell(1, row) == reply.Value(row, 5), "the quantity, as given");
    }
    return 0;
}
