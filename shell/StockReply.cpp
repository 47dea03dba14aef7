#include "StockReply.h"

#include "common/GatewayExchange.h"
#include "common/StringTable.h"

#include <QDate>

StringTable StockRows(GatewayExchange& exchange, std::string&& text) {
    StringTable table(2, 0);
    const ReplyStatus status =
        exchange.ReadRows(std::move(text), kStockRowValues, [&table](const StreamedRow& row) {
            table.AppendRowUtf8({row.RawValue(2), row.RawValue(5)});
        });
    // The rows before a bad row are never used.
    if (!status.ok)
        return StringTable(2, 0);
    return table;
}

QString StockTitle(const QDate& date) {
    // Qt's "MM" is the month; "mm" would be minutes.
    return QStringLiteral("Stoc la data: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}
