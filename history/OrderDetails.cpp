/*
 * Helpers behind the order-details screen: choosing which shop and frame items to preselect,
 * deciding whether the fitting service may be offered, reading a details reply into a five-column
 * grid, and the two blocking requests that run in tasks. LoadDetailsRequest opens a
 * GatewayExchange and GETs the details. It then hands the reply text to OrderDetailsTable, which
 * streams rows into the grid and adds the document and site ids to each row. AddMontajRequest
 * posts the fitting fields with its own HttpClient and judges the body with MontajAdded. Both
 * requests write their results only into the request object they are given.
 */
#include "OrderDetails.h"

#include "common/AsciiCase.h"
#include "common/CodedItem.h"
#include "common/ColumnWidth.h"
#include "common/GatewayExchange.h"
#include "common/TextTrim.h"
#include "platform/http/HttpClient.h"

#include <algorithm>

const QStringList& OrderDetailsHeaders() {
    static const QStringList headers{"Nume Lentila", "Cant", "St/Dr", "DocumentId", "SiteId"};
    return headers;
}

int ShopChoice(const QStringList& items, const QString& shopName) {
    // An empty name is refused up front, since QString::contains with an empty string is true for
    // every item and the second pass would then pick the last one.
    if (shopName.isEmpty())
        return -1;
    // By containing alone "Optica Lux" would show a later "17.Optica Luxor".
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (CodedItemName(items[i]) == shopName)
            return static_cast<int>(i);
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (items[i].contains(shopName))
            return static_cast<int>(i);
    return -1;
}

int FrameChoice(const QStringList& items, const QString& frameId) {
    // Only the "NULL" marker ignores ASCII case; the code match below is exact, and the first
    // matching item wins.
    if (AsciiUpper(frameId) == QLatin1String("NULL"))
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (CodedItemCode(items[i]) == frameId)
            return static_cast<int>(i);
    return -1;
}

std::optional<int32_t> QuantityWholePart(const QString& quantity) {
    // Example: "2.00" gives whole part "2" and value 2; "-1.5" gives -1; " 2" and "abc" fail the
    // digit check; ".5" leaves an empty whole part and gives nullopt.
    const qsizetype dot = quantity.indexOf(QLatin1Char('.'));
    const QStringView whole = QStringView(quantity).left(dot < 0 ? quantity.size() : dot);
    // Digits with an optional sign only: no blanks, no hexadecimal, no digits of other scripts.
    const QStringView digits =
        whole.startsWith(u'-') || whole.startsWith(u'+') ? whole.sliced(1) : whole;
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    // The digit check has already passed, so toInt fails here only for a number outside int's
    // range, such as "99999999999".
    bool ok = false;
    const int value = whole.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool OffersMontaj(const QString& montaj, const QString& facturat, const QStringList& quantities) {
    // Montaj is compared without ASCII case, but facturat must be exactly "1" and there must be
    // exactly two quantities.
    if (AsciiUpper(montaj) != QLatin1String("NU") || facturat != QLatin1String("1") ||
        quantities.size() != 2)
        return false;
    // The sum is 64-bit, so two values near the int32 limits cannot overflow it. Example: "1.00"
    // and "1" sum to 2 and offer the service, and so do "2" and "0".
    int64_t sum = 0;
    for (const QString& quantity : quantities) {
        const std::optional<int32_t> whole = QuantityWholePart(quantity);
        if (!whole)
            return false;
        sum += *whole;
    }
    return sum == 2;
}

bool OffersMontaj(const QString& montaj, const QString& facturat, const StringTable& details) {
    // Takes the quantity column of every grid row in order; a grid of other than two rows is then
    // refused by the overload.
    QStringList quantities;
    for (int row = 0; row < details.RowCount(); ++row)
        quantities.append(details.Cell(kDetailQuantity, row));
    return OffersMontaj(montaj, facturat, quantities);
}

bool MontajAdded(const std::string& reply) {
    // Example: "[]" or "[ \r\n]" is empty once the brackets are gone, so it counts as added, while
    // any text left inside counts as refused. Brackets are removed wherever they occur, not only
    // at the ends.
    QString text = QString::fromUtf8(reply.data(), static_cast<qsizetype>(reply.size()));
    text.remove(QLatin1Char('['));
    text.remove(QLatin1Char(']'));
    return TrimBlanksAndControls(text).isEmpty();
}

StringTable OrderDetailsTable(GatewayExchange& exchange, std::string&& text, const QString& docId,
                              const QString& siteId) {
    // The identifiers are converted to UTF-8 once, and every row's views point into doc and site,
    // which live until the function returns.
    StringTable table(kOrderDetailsColumns, 0);
    const QByteArray doc = docId.toUtf8();
    const QByteArray site = siteId.toUtf8();
    const std::string_view docCell(doc.constData(), size_t(doc.size()));
    const std::string_view siteCell(site.constData(), size_t(site.size()));
    const ReplyStatus status =
        exchange.ReadRows(std::move(text), kOrderDetailsReplyValues, [&](const StreamedRow& row) {
            // Reply values 1 to 3 become name, quantity and side; value 0 is not copied.
            table.AppendRowUtf8(
                {row.RawValue(1), row.RawValue(2), row.RawValue(3), docCell, siteCell});
        });
    // A bad reply discards the rows already appended and returns a fresh empty grid.
    if (!status.ok)
        return StringTable(kOrderDetailsColumns, 0);
    return table;
}

std::vector<int> OrderDetailsWidths(const StringTable& table) {
    const QStringList& headers = OrderDetailsHeaders();
    std::vector<int> widths(kOrderDetailsColumns);
    for (int col = 0; col < kOrderDetailsColumns; ++col) {
        int longest = 0;
        // The two identifier columns skip the row scan, so their width is ColumnWidthFor(0,
        // header), taken from the header alone.
        if (col < kDetailDocumentId)
            for (int row = 0; row < table.RowCount(); ++row)
                longest = std::max(longest, TrimmedLength(table.Cell(col, row)));
        widths[col] = ColumnWidthFor(longest, headers[col]);
    }
    return widths;
}

void LoadDetailsRequest(DetailsRequest& request) {
    GatewayExchange exchange(request.server, kConnectLimitMs);
    std::string text = exchange.Get(
        QStringLiteral("detalii"),
        {{QStringLiteral("DocId"), request.DocumentId}, {QStringLiteral("SiteId"), request.SiteId}},
        true);
    // The reply is read only after a successful GET. OrderDetailsTable may clear the success flag,
    // so rulat is taken after reading, not before.
    if (exchange.Success()) {
        request.table =
            OrderDetailsTable(exchange, std::move(text), request.DocumentId, request.SiteId);
        request.dim_json = request.table.RowCount();
    }
    request.rulat = exchange.Success();
    if (!request.rulat)
        request.dim_json = 0;
}

GatewayParams AddMontajFields(const MontajRequest& request) {
    return {{"idPOST", "addmontaj"},
            {"DocId", request.DocId},
            {"SiteId", request.SiteId},
            {"FrameId", request.FrameId}};
}

void AddMontajRequest(MontajRequest& request) {
    // Not through the exchange's Post: an empty body, its failure, is an addition here.
    HttpClient client;
    client.SetConnectLimitMs(kConnectLimitMs);
    HttpResult result =
        client.Post(PostAddress(request.server), FormEncode(AddMontajFields(request)));
    // On a transport failure only rulatHTTP changes: rulat keeps its initial true and sJSON and
    // the label stay empty, so rulatHTTP is what tells this case apart.
    if (!result.ok) {
        request.rulatHTTP = false;
        return;
    }
    request.sJSON = std::move(result.body);
    request.rulat = MontajAdded(request.sJSON);
    // The label follows rulat: kMontajAdded when the body held nothing but brackets, blanks and
    // control characters, otherwise kMontajRefused.
    request.s_label10 = QString::fromUtf8(request.rulat ? kMontajAdded : kMontajRefused);
}
