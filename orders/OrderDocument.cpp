#include "OrderDocument.h"

#include "OrderLineRules.h"

#include "common/CodedItem.h"

#include <QLocale>
#include <QStringList>

namespace {

QString TwoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString Attribute(const char* name, const QString& value) {
    return QString::fromUtf8(name) + "=\"" + XmlEscaped(value) + u'"';
}

QString OrderDate(const QDateTime& now, const QString& separator) {
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1.%2.%3 %4")
               .arg(d.year(), 4, 10, QChar(u'0'))
               .arg(TwoDigits(d.month()), TwoDigits(d.day()), TwoDigits(t.hour())) +
           separator + TwoDigits(t.minute());
}

// Compared exactly: only the grid's own side texts become a side.
bool IsXmlForbidden(char16_t c) {
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

QString SideAttribute(const QString& side) {
    switch (SideOfText(side)) {
    case LensSide::Stang:
        return QStringLiteral("L");
    case LensSide::Drept:
        return QStringLiteral("R");
    case LensSide::None:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

QString OrderNo(const QString& agent, const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    return "ZUDA" + agent + TwoDigits(d.day()) + TwoDigits(d.month()) +
           QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0')) + TwoDigits(t.hour()) +
           TwoDigits(t.minute()) + TwoDigits(t.second());
}

QString XmlEscaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            out += "&amp;";
            break;
        case u'<':
            out += "&lt;";
            break;
        case u'>':
            out += "&gt;";
            break;
        case u'"':
            out += "&quot;";
            break;
        case u'\'':
            out += "&apos;";
            break;
        // A line break from a reply must not start a new line of the document.
        case u'\n':
            out += "&#10;";
            break;
        case u'\r':
            out += "&#13;";
            break;
        default:
            // Characters XML 1.0 does not allow would make the whole document unreadable.
            out += IsXmlForbidden(c.unicode()) ? QChar(u' ') : c;
        }
    }
    return out;
}

QString OrderDocument(const OrderDocumentInput& input, const LocalClock& clock) {
    const StringTable& lines = input.lines;
    const QString shop = CodedItemCode(input.shopItem);
    const QString mounting = input.montaj
                                 ? Attribute("Mounting", QStringLiteral("Y")) + u' ' +
                                       Attribute("FrameType", CodedItemCode(input.frameItem))
                                 : Attribute("Mounting", QStringLiteral("N"));
    QStringList out;
    out.reserve(2 + 9 * lines.RowCount());
    out << QStringLiteral("<document>");
    for (int row = 0; row < lines.RowCount(); ++row) {
        out << "<DocumentDetail><Description " + Attribute("oNO", QStringLiteral("1"))
            << Attribute("OrderNo", input.orderNo)
            << Attribute("OrderDate", OrderDate(clock(), input.timeSeparator))
            << Attribute("PartnerAddressId", shop)
            << Attribute("ItemId", lines.Cell(kLineItemId, row))
            << Attribute("Qtty", lines.Cell(kLineQuantity, row))
            << Attribute("Side", SideAttribute(lines.Cell(kLineSide, row))) << mounting
            << Attribute("UserId", input.agent) + "/></DocumentDetail>";
    }
    out << QStringLiteral("</document>");
    return out.join(u'\n');
}

QString TimeSeparator(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format[i] != u'h' && format[i] != u'H')
        ++i;
    while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
        ++i;
    QString separator;
    for (; i < format.size() && format[i] != u'm'; ++i)
        if (format[i] != u'\'')
            separator += format[i];
    return separator.isEmpty() || i == format.size() ? QStringLiteral(":") : separator;
}
