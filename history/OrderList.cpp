/*
 * Turns order-list replies into the thirteen-column list and builds the requests behind it. Each
 * reply row is mapped column by column from fixed reply positions into string views, which are
 * then converted to texts or appended to the table as UTF-8. RunOrderListRequest chooses view or
 * search, sends OrderListParams and reads the reply with ReadOrderListTable, which caps the rows a
 * search keeps but counts every row. The remaining helpers format dates, turn the search screen
 * into the sent criteria, keep a combo selection across a refill and split strings.
 */
#include "OrderList.h"

#include "common/CodedItem.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

const QStringList& OrderListHeaders() {
    static const QStringList headers{"Nr. Comanda", "Nr. Comanda ERP", "Status",     "DataComanda",
                                     "Client",      "Montaj",          "ClientMag",  "idRama",
                                     "Printed",     "LabStatus",       "DocumentId", "SiteId",
                                     "Invoiced"};
    return headers;
}

const std::vector<int>& OrderListHiddenColumns() {
    static const std::vector<int> hidden{kColFrameId,    kColShop,   kColPrinted,
                                         kColDocumentId, kColSiteId, kColInvoiced};
    return hidden;
}

namespace {
using OrderListCells = std::array<std::string_view, kOrderListColumns>;

OrderListCells OrderListCellsOf(const StreamedRow& row) {
    // The reply position behind each column.
    static constexpr int kPositions[kOrderListColumns - 1] = {2, 3, 5, 4, 6, 8, 7, 9, 10, 16, 0, 1};
    OrderListCells cells;
    for (int col = 0; col < kOrderListColumns - 1; ++col)
        cells[col] = row.RawValue(kPositions[col]);
    // The date without its time: up to the first blank.
    cells[kColOrderDate] = cells[kColOrderDate].substr(0, cells[kColOrderDate].find(' '));
    // The "N/A" view points at a string literal, so it stays valid after the row is gone.
    cells[kColInvoiced] = row.ValueCount() >= kInvoicedFromValues ? row.RawValue(17) : "N/A";
    return cells;
}
} // namespace

OrderListRow OrderListRowOf(const StreamedRow& row) {
    const OrderListCells cells = OrderListCellsOf(row);
    OrderListRow texts;
    for (const std::string_view cell : cells)
        texts.push_back(TextOfUtf8(cell));
    return texts;
}

OrderListReading ReadOrderListTable(GatewayExchange& exchange, std::string&& text, int count) {
    OrderListReading reading{StringTable(kOrderListColumns, 0), 0};
    const ReplyStatus status = exchange.ReadRows(
        std::move(text), kOrderListReplyValues, [&reading, count](const StreamedRow& row) {
            // Every row still reaches the callback, so status.rows counts them all. Example: a
            // search reply of 450 rows keeps 300 and reports rows as 450.
            if (reading.table.RowCount() < count)
                reading.table.AppendRowUtf8(OrderListCellsOf(row).data(), kOrderListColumns);
        });
    // A bad reply drops any partial table and reports zero rows.
    if (!status.ok)
        return {StringTable(kOrderListColumns, 0), 0};
    reading.rows = status.rows;
    return reading;
}

QString GatewayDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

SearchCriteria SearchCriteriaFrom(const SearchScreen& screen) {
    const QString notGiven = QString::fromLatin1(kNotGiven);
    SearchCriteria criteria;
    // Example: with the interval unticked, both dates go out as "null"; with it ticked, each
    // becomes "yyyy-MM-dd".
    criteria.StartDate = screen.interval ? GatewayDate(screen.start) : notGiven;
    criteria.EndDate = screen.interval ? GatewayDate(screen.end) : notGiven;
    // Only the selected item's code is sent, not its whole text.
    criteria.ClientId = screen.clientItem ? CodedItemCode(*screen.clientItem) : notGiven;
    criteria.DocNo = screen.docNo.isEmpty() ? notGiven : screen.docNo;
    return criteria;
}

GatewayParams OrderListParams(const OrderListRequest& request) {
    GatewayParams params{
        {"UserId", request.UserId}, {"StartDate", request.StartDate}, {"EndDate", request.EndDate}};
    // A view sends only the user and the dates; a search appends its two criteria after them.
    if (request.search) {
        params.emplace_back("ClientId", request.ClientId);
        params.emplace_back("DocNo", request.DocId);
    }
    return params;
}

void RunOrderListRequest(OrderListRequest& request) {
    // A view gives up on a slow connect and reads a 404 page as a reply; a search does neither.
    GatewayExchange exchange(request.server,
                             request.search ? std::nullopt : std::optional(kConnectLimitMs));
    request.sJSON = exchange.Get(request.search ? QStringLiteral("search") : QStringLiteral("view"),
                                 OrderListParams(request), !request.search);
    if (exchange.Success()) {
        OrderListReading reading =
            ReadOrderListTable(exchange, std::exchange(request.sJSON, {}),
                               request.search ? kSearchRowCap : std::numeric_limits<int>::max());
        request.rows = std::move(reading.table);
        request.dim_json = reading.rows;
    }
    // Read after ReadOrderListTable, which may have cleared the flag for a bad reply.
    request.rulat = exchange.Success();
    if (!request.rulat)
        request.dim_json = 0;
}

void ReleaseReply(OrderListRequest& request) {
    // Moved out and dropped: assigning an empty value to them may keep their buffers.
    (void)std::exchange(request.sJSON, {});
    (void)std::exchange(request.rows, {});
}

int KeptSelection(const QStringList& oldItems, int oldIndex, const QStringList& newItems) {
    if (oldIndex < 0 || oldIndex >= oldItems.size())
        return -1;
    // Clients with several shops repeat: the same place first, else the first equal item.
    const QString& selected = oldItems[oldIndex];
    // Example: old ["A","B","A"] at index 2 against new ["A","B","A","C"] keeps index 2; against
    // new ["B","A"] it falls back to indexOf and gives 1, and an item that is gone gives -1.
    if (oldIndex < newItems.size() && newItems[oldIndex] == selected)
        return oldIndex;
    return static_cast<int>(newItems.indexOf(selected));
}

QStringList SplitString(const QString& aSeparator, const QString& aString, int aMax) {
    if (aString.isEmpty() || aMax < 0)
        return {};
    if (aSeparator.isEmpty())
        return {aString};
    QStringList parts;
    qsizetype start = 0;
    // An aMax of 0 means no limit. Example: "a,,b" split on "," gives "a", "", "b"; with aMax 2 it
    // gives "a", "" and drops the rest.
    while (aMax == 0 || parts.size() < aMax) {
        const qsizetype at = aString.indexOf(aSeparator, start);
        if (at < 0) {
            // The last part takes everything after the final separator, so a trailing separator
            // yields a final empty part.
            parts.append(aString.mid(start));
            break;
        }
        parts.append(aString.mid(start, at - start));
        start = at + aSeparator.size();
    }
    return parts;
}
