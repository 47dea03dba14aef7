#include "StockReply.h"

#include "common/GatewayReply.h"
#include "common/StringTable.h"

#include <QDate>

StringTable StockRows(const GatewayReply& reply) {
    const int rows = reply.RowCount();
    StringTable table(2, 0);
    table.Reserve(rows);
    for (int row = 0; row < rows; ++row)
        table.AppendRow({reply.Value(row, 2), reply.Value(row, 5)});
    return table;
}

QString StockTitle(const QDate& date) {
    // Qt's "MM" is the month; "mm" would be minutes.
    return QStringLiteral("Stoc la data: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}
