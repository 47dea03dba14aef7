#pragma once

#include "common/GatewayExchange.h"
#include "common/StringTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The columns of the details grid: three shown, then the order's identifiers, hidden.
enum OrderDetailsColumn {
    kDetailName = 0,
    kDetailQuantity = 1,
    kDetailSide = 2,
    kDetailDocumentId = 3,
    kDetailSiteId = 4,
};
inline constexpr int kOrderDetailsColumns = 5;
// Each reply row is read up to value 3, the side.
inline constexpr int kOrderDetailsReplyValues = 4;
inline constexpr char kDetailsCaption[] = "Detalii comanda nr: ";
inline constexpr char kNoFrameChosen[] = "trebuie aleas un model de RAMA....";
inline constexpr char kMontajAdded[] = "Articol MONTAJ adaugat cu SUCCESS....";
inline constexpr char kMontajRefused[] = "NU se poate adauga MONTAJ pentru aceasta COMANDA....";

const QStringList& OrderDetailsHeaders();

// The shop item to show for an order's shop name: the last item whose name is exactly that name,
// else the last item that contains it (letter case counts both ways); -1 for an empty name or
// when no item matches.
int ShopChoice(const QStringList& items, const QString& shopName);

// The frame item whose code is frameId; -1 for "NULL" in any case and for a code no item has.
int FrameChoice(const QStringList& items, const QString& frameId);

// The whole part of a quantity: the text before its first "." (all of it when there is none),
// when that is a 32-bit whole number.
std::optional<int32_t> QuantityWholePart(const QString& quantity);

// "Add Montaj" is offered for an invoiced order without fitting whose two lines hold two lenses
// in all. A quantity that cannot be read offers nothing.
bool OffersMontaj(const QString& montaj, const QString& facturat, const QStringList& quantities);
// The same for the lines of a details grid, by their quantity column.
bool OffersMontaj(const QString& montaj, const QString& facturat, const StringTable& details);

// The fitting reply is no JSON: once its brackets are gone, nothing but blanks and control
// characters means the service was added; anything else is the gateway's refusal.
bool MontajAdded(const std::string& reply);

// The details grid of a details reply, its text taken over: rows of at least four values give
// name, quantity and side, then the order's identifiers in every row. A bad reply clears the
// exchange's success flag and gives no rows.
StringTable OrderDetailsTable(GatewayExchange& exchange, std::string&& text, const QString& docId,
                              const QString& siteId);
// Shown columns by their longest trimmed cell and header, the hidden ones by their header.
std::vector<int> OrderDetailsWidths(const StringTable& table);

// One details download from the tap to its result; filled on the user-interface thread, then by
// the task alone, then read by the result step after the hand-over.
struct DetailsRequest {
    QString server;
    QString DocumentId;
    QString SiteId;
    QString montaj;
    QString facturat;
    StringTable table; // the details grid, once read
    int dim_json = 0;
    bool rulat = true;
};

// The "id=detalii" GET with its reply read into the request's grid. Blocks; run it in a task. A
// failed exchange or reply ends as rulat false; an exception is left to the task's failure part.
void LoadDetailsRequest(DetailsRequest& request);

// One fitting request from "Add" to its result.
struct MontajRequest {
    QString server;
    QString DocId;
    QString SiteId;
    QString FrameId;
    int opening = 0; // the details opening it was sent from
    std::string sJSON;
    QString s_label10;
    bool rulat = true;     // false when the gateway refused the service
    bool rulatHTTP = true; // false when the exchange failed
    bool applied = false;  // set on the user-interface thread once its result has run
};

// The four fields of the "idPOST=addmontaj" POST, in order.
GatewayParams AddMontajFields(const MontajRequest& request);

// The POST and its reading. Blocks; run it in a task. A failed exchange ends as rulatHTTP
// false; an exception is left to the task's failure part.
void AddMontajRequest(MontajRequest& request);
