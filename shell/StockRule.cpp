/*
 * Turns a downloaded quantity text into the stock cell. Text with a dot keeps what stands before
 * the first dot, text without one keeps its trimmed digits, and anything else becomes "0"; the
 * QString overload converts to UTF-8, applies the same rule and converts back.
 */
#include "StockRule.h"

#include "common/TextColumn.h"
#include "common/TextTrim.h"

#include <QString>

#include <algorithm>

std::string_view StockCell(std::string_view quantity) {
    static constexpr std::string_view zero = "0";
    const size_t dot = quantity.find('.');
    if (dot == std::string_view::npos) {
        // A gateway that sends whole numbers without decimals still has stock to show.
        const std::string_view trimmed = TrimBlanksAndControls(quantity);
        const bool digits =
            !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
        // Example: " 12 " gives "12"; "12a" or an empty text gives "0".
        return digits ? trimmed : zero;
    }
    const std::string_view whole = quantity.substr(0, dot);
    // Example: "3.750" gives "3", while ".5" and " .5" give "0"; the whole part is returned
    // untrimmed.
    return TrimBlanksAndControls(whole).empty() ? zero : whole;
}

QString StockCell(const QString& quantity) {
    const QByteArray utf8 = quantity.toUtf8();
    // TextOfUtf8 runs while utf8 still holds the bytes the view points into.
    return TextOfUtf8(StockCell(std::string_view(utf8.constData(), size_t(utf8.size()))));
}
