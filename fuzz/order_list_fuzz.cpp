// libFuzzer target for the order-list rows: a view or search reply read as the list reads it,
// its rows as the grid shows them, and the shop and frame choices the details take from a row.
// The first byte picks how many rows are shown, the rest is the reply.
#include "fuzz/FuzzInput.h"

#include "common/CodedItem.h"
#include "common/ColumnWidth.h"
#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "history/OrderDetails.h"
#include "history/OrderList.h"
#include "orders/FrameTypes.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// The reply position behind each column but the invoiced one.
constexpr std::pair<int, int> kColumnPositions[] = {
    {kColOrderNo, 2},    {kColErpOrderNo, 3}, {kColStatus, 5},  {kColClient, 6},
    {kColMontaj, 8},     {kColShop, 7},       {kColFrameId, 9}, {kColPrinted, 10},
    {kColLabStatus, 16}, {kColDocumentId, 0}, {kColSiteId, 1},
};

void CheckShopChoice(const QStringList& items, const QString& shop) {
    const int index = ShopChoice(items, shop);
    if (index < 0) {
        FuzzCheck(shop.isEmpty() ||
                      std::none_of(items.begin(), items.end(),
                                   [&](const QString& i) { return i.contains(shop); }),
                  "a shop some item contains was not chosen");
        return;
    }
    FuzzCheck(index < items.size(), "shop index past the items");
    FuzzCheck(!shop.isEmpty() && items[index].contains(shop), "the chosen shop holds the name");
    const auto named = [&](const QString& i) { return CodedItemName(i) == shop; };
    if (std::any_of(items.begin(), items.end(), named))
        FuzzCheck(named(items[index]) &&
                      std::none_of(items.begin() + index + 1, items.end(), named),
                  "the last shop of that very name");
}

void CheckFrameChoice(const QString& frameId) {
    const int index = FrameChoice(FrameTypes, frameId);
    if (index >= 0)
        FuzzCheck(index < FrameTypes.size() && CodedItemCode(FrameTypes[index]) == frameId,
                  "the chosen frame has the row's code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text = FuzzText(data + 1, size - 1);
    // The reply read by position, to hold the streamed rows against.
    const GatewayReply reply = GatewayReply::Read(text, kOrderListReplyValues);
    // A view shows every row, a search at most its cap; other counts test the bounds.
    const int count = data[0] % 4 == 0   ? std::numeric_limits<int>::max()
                      : data[0] % 4 == 1 ? kSearchRowCap
                                         : data[0] / 4 - 8;
    GatewayExchange exchange("127.0.0.1:1");
    const OrderListReading reading = ReadOrderListTable(exchange, std::string(text), count);
    const StringTable& table = reading.table;
    FuzzCheck(exchange.Success() == reply.Ok(), "the request fails exactly on a bad reply");
    FuzzCheck(table.ColCount() == kOrderListColumns, "the list's columns");
    if (!reply.Ok()) {
        FuzzCheck(table.RowCount() == 0 && reading.rows == 0, "nothing of a bad reply is shown");
        return 0;
    }
    const int rows = reply.RowCount();
    FuzzCheck(reading.rows == rows, "every reply row is counted");
    FuzzCheck(table.RowCount() == std::clamp(count, 0, rows), "one list row per shown reply row");

    static const QStringList shops{"7.Optica Lux", "17.Optica Luxor", "20.Vision Plus",
                                   "21.Vision Plus", "40.optica lux"};
    for (int row = 0; row < table.RowCount(); ++row) {
        for (const auto& [col, position] : kColumnPositions)
            FuzzCheck(table.Cell(col, row) == reply.Value(row, position), "a cell of its value");
        const QString& date = table.Cell(kColOrderDate, row);
        FuzzCheck(!date.contains(u' ') && reply.Value(row, 4).startsWith(date),
                  "the date is the value up to its first blank");
        FuzzCheck(table.Cell(kColInvoiced, row) == (reply.ValueCount(row) >= kInvoicedFromValues
                                                        ? reply.Value(row, 17)
                                                        : QStringLiteral("N/A")),
                  "invoiced from long rows only");
        CheckShopChoice(shops, table.Cell(kColShop, row));
        CheckFrameChoice(table.Cell(kColFrameId, row));
    }
    const std::vector<int> widths = AutoColumnWidths(table, OrderListHeaders());
    FuzzCheck(widths.size() == size_t(kOrderListColumns), "one width per column");
    FuzzCheck(std::all_of(widths.begin(), widths.end(), [](int w) { return w > 0; }),
              "widths are positive");
    return 0;
}
