#include "StockRule.h"

#include "common/TextTrim.h"

#include <QString>

#include <algorithm>

static bool IsAsciiDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString StockCell(const QString& quantity) {
    static const QString zero = QStringLiteral("0");
    const qsizetype dot = quantity.indexOf(u'.');
    if (dot < 0) {
        // A gateway that sends whole numbers without decimals still has stock to show.
        const QStringView trimmed = TrimBlanksAndControls(quantity);
        return IsAsciiDigits(trimmed) ? trimmed.toString() : zero;
    }
    const QString whole = quantity.left(dot);
    return TrimBlanksAndControls(whole).isEmpty() ? zero : whole;
}
