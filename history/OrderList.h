#pragma once

#include "common/GatewayExchange.h"
#include "common/StringTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The columns of one order in the list, the visible grid and its hidden mirror alike.
enum OrderListColumn {
    kColOrderNo = 0,
    kColErpOrderNo = 1,
    kColStatus = 2,
    kColOrderDate = 3,
    kColClient = 4,
    kColMontaj = 5,
    kColShop = 6,
    kColFrameId = 7,
    kColPrinted = 8,
    kColLabStatus = 9,
    kColDocumentId = 10,
    kColSiteId = 11,
    kColInvoiced = 12,
};
inline constexpr int kOrderListColumns = 13;
// Positions 0 to 16 are always read; 17 ("Invoiced") only from rows of 19 values or more.
inline constexpr int kOrderListReplyValues = 17;
inline constexpr int kInvoicedFromValues = 19;
inline constexpr int kSearchRowCap = 300;
inline constexpr char kNotGiven[] = "null";
inline constexpr char kOrderNoCharacters[] = "zudaZUDA0123456789";

// One order: 13 texts in column order.
using OrderListRow = std::vector<QString>;

const QStringList& OrderListHeaders();
// The hidden columns of the visible list.
const std::vector<int>& OrderListHiddenColumns();

// A row of an order-list reply, read with at least 17 values.
OrderListRow OrderListRowOf(const StreamedRow& row);

// An order-list reply read into the list's rows.
struct OrderListReading {
    StringTable table; // the first rows of the reply, as many as were asked for
    int rows = 0;      // every row of the reply
};

// Reads the reply of "id=view" and "id=search", its text taken over: rows of at least 17
// values. Every row is counted and the first `count` become the list's rows. A bad reply clears
// the exchange's success flag and gives no rows.
OrderListReading ReadOrderListTable(GatewayExchange& exchange, std::string&& text, int count);

// Dates travel as "yyyy-mm-dd".
QString GatewayDate(const QDate& date);

// The criteria of a search, as they are sent: a criterion not given is "null".
struct SearchCriteria {
    QString StartDate;
    QString EndDate;
    QString ClientId;
    QString DocNo;
};

struct SearchScreen {
    bool interval = false;
    QDate start;
    QDate end;
    std::optional<QString> clientItem; // the selected client item, none when nothing is selected
    QString docNo;
};

SearchCriteria SearchCriteriaFrom(const SearchScreen& screen);

// One view or search request from its start to its result. Filled on the user-interface thread,
// then by the task alone, then read by the result step after the hand-over.
struct OrderListRequest {
    bool search = false;
    QString server;
    QString UserId;
    QString StartDate;
    QString EndDate;
    QString ClientId; // search only
    QString DocId;    // search only, sent as "DocNo"
    // The received text until it is read.
    std::string sJSON;
    // The rows to show: every row of a view, the first kSearchRowCap of a search.
    StringTable rows;
    int dim_json = 0; // the reply's rows
    bool rulat = true;
    // Set on the user-interface thread once the result step has run.
    bool applied = false;
};

// The query parameters after "id=view" or "id=search", in order.
GatewayParams OrderListParams(const OrderListRequest& request);

// Sends the request and reads its reply into the request. Blocks; run it in a task. A failed
// exchange or reply ends as rulat false; an exception is left to the task's failure part.
void RunOrderListRequest(OrderListRequest& request);
// Frees the received text and the rows of a request whose result has been applied.
void ReleaseReply(OrderListRequest& request);

// The items of the client choice after a refill: the selected item stays selected while it is
// still among the items. Returns the new selected index, -1 for none.
int KeptSelection(const QStringList& oldItems, int oldIndex, const QStringList& newItems);

// The parts of aString between the separators, left to right, empty ones included; aMax above 0
// keeps the first aMax parts. An empty aString or a negative aMax gives no parts; an empty
// separator gives aString whole.
QStringList SplitString(const QString& aSeparator, const QString& aString, int aMax);
