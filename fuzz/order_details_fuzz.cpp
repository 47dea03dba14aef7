// libFuzzer target for the order details: the details reply read into the grid's rows with
// their widths and the fitting offer taken from them, and the fitting reply's reading. The
// first byte picks the order's fitting and invoice marks, the rest is the reply.
#include "fuzz/FuzzInput.h"

#include "common/GatewayExchange.h"
#include "common/GatewayReply.h"
#include "history/OrderDetails.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The whole part of a quantity read digit by digit: the text before the first ".", an
// optional sign, then ASCII digits only, within 32 bits.
std::optional<int64_t> WholePart(const QString& quantity) {
    QStringView whole(quantity);
    whole = whole.left(quantity.indexOf(u'.') < 0 ? whole.size() : quantity.indexOf(u'.'));
    const bool negative = whole.startsWith(u'-');
    if (negative || whole.startsWith(u'+'))
        whole = whole.sliced(1);
    if (whole.isEmpty())
        return std::nullopt;
    int64_t value = 0;
    for (QChar c : whole) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > (int64_t(1) << 31))
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

bool ExpectedOffer(const QString& montaj, const QString& facturat, const StringTable& table) {
    if (montaj.compare(u"NU", Qt::CaseInsensitive) != 0 || facturat != u"1" ||
        table.RowCount() != 2)
        return false;
    const std::optional<int64_t> a = WholePart(table.Cell(kDetailQuantity, 0));
    const std::optional<int64_t> b = WholePart(table.Cell(kDetailQuantity, 1));
    return a && b && *a + *b == 2;
}

// Nothing but brackets, blanks and control characters (C0, DEL and C1).
bool OnlyBracketsAndBlanks(const std::string& reply) {
    const QString text = QString::fromUtf8(reply.data(), qsizetype(reply.size()));
    for (QChar c : text)
        if (c != u'[' && c != u']' && c > u' ' && (c < u'\x7f' || c > u'\x9f'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string text(FuzzText(data + 1, size - 1));
    FuzzCheck(MontajAdded(text) == OnlyBracketsAndBlanks(text), "the fitting reply's reading");

    // The reply read by position, to hold the streamed rows against.
    const GatewayReply reply = GatewayReply::Read(text, kOrderDetailsReplyValues);
    const QString docId = QStringLiteral("40017");
    const QString siteId = QStringLiteral("2");
    GatewayExchange exchange("127.0.0.1:1");
    const StringTable table = OrderDetailsTable(exchange, std::string(text), docId, siteId);
    FuzzCheck(exchange.Success() == reply.Ok(), "the download fails exactly on a bad reply");
    FuzzCheck(table.ColCount() == kOrderDetailsColumns, "the details' columns");
    if (!reply.Ok()) {
        FuzzCheck(table.RowCount() == 0, "no lines of a bad reply");
        return 0; // the download fails; the grid is emptied
    }
    FuzzCheck(table.RowCount() == reply.RowCount(), "one line per reply row");
    for (int row = 0; row < table.RowCount(); ++row) {
        FuzzCheck(table.Cell(kDetailName, row) == reply.Value(row, 1) &&
                      table.Cell(kDetailQuantity, row) == reply.Value(row, 2) &&
                      table.Cell(kDetailSide, row) == reply.Value(row, 3),
                  "name, quantity and side of the row");
        FuzzCheck(table.Cell(kDetailDocumentId, row) == docId &&
                      table.Cell(kDetailSiteId, row) == siteId,
                  "the order's identifiers in every row");
    }
    const std::vector<int> widths = OrderDetailsWidths(table);
    FuzzCheck(widths.size() == size_t(kOrderDetailsColumns), "one width per column");
    for (int w : widths)
        FuzzCheck(w > 0, "widths are positive");

    static const char* const montajMarks[] = {"NU", "nu", "Nu", "DA", "", "NULL"};
    static const char* const invoiceMarks[] = {"1", "0", "N/A", " 1"};
    const QString montaj = QString::fromLatin1(montajMarks[data[0] % 6]);
    const QString facturat = QString::fromLatin1(invoiceMarks[(data[0] / 6) % 4]);
    FuzzCheck(OffersMontaj(montaj, facturat, table) == ExpectedOffer(montaj, facturat, table),
              "the fitting offer");
    return 0;
}
