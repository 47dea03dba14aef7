#pragma once

#include "common/LocalClock.h"
#include "common/StringTable.h"

#include <QDateTime>
#include <QString>

class QLocale;

// "ZUDA" + agent + "ddmmyyyyHHmmss" of the given moment.
QString OrderNo(const QString& agent, const QDateTime& now);

// What the order document is made of, all taken before the send starts. lines holds the order
// grid's rows: column 0 the item, column 2 the quantity, column 3 the side.
struct OrderDocumentInput {
    QString orderNo;
    QString shopItem; // the chosen shop's coded item; its code is the PartnerAddressId
    QString agent;    // the agent's ERP identifier
    bool montaj = false;
    QString frameItem; // the chosen frame type's coded item, empty when none; fitting orders only
    StringTable lines;
    QString timeSeparator = QStringLiteral(":");
};

// The document sent as the new order's "Data": one nine-line block per row between
// "<document>" and "</document>", lines joined by LF. The clock is read once per block.
QString OrderDocument(const OrderDocumentInput& input, const LocalClock& clock);

// Ampersand, less-than, greater-than, double quote and apostrophe as XML entities.
QString XmlEscaped(const QString& value);

// The separator between hour and minute in the locale's short time format; ":" when the format
// shows none.
QString TimeSeparator(const QLocale& locale);
