#include "OrderChecks.h"

#include "OrderLineRules.h"

#include "common/AsciiCase.h"
#include "common/TextTrim.h"

#include <optional>

namespace {

std::optional<int> Quantity(const StringTable& lines, int row) {
    return WholeQuantity(lines.Cell(kLineQuantity, row));
}

// The grid only ever holds digits here; anything else came from a fault elsewhere and must not
// reach the gateway as a quantity.
QString BadQuantityMessage(const StringTable& lines, int row) {
    return QStringLiteral("Atentie, cantitatea de pe randul %1 nu este un numar intreg: \"%2\"")
        .arg(row + 1)
        .arg(lines.Cell(kLineQuantity, row));
}

} // namespace

QString CheckedSideCode(QStringView side) {
    return AsciiUpper(TrimBlanksAndControls(side).toString());
}

QString SendCheckMessage(const OrderToCheck& order) {
    const StringTable& lines = order.lines;
    if (order.montaj && !order.frameChosen)
        return QString::fromUtf8(kFrameTypeMissing);
    if (lines.RowCount() == 0)
        return QString::fromUtf8(kOrderEmpty);

    qint64 lenses = 0;
    for (int row = 0; row < lines.RowCount(); ++row) {
        const std::optional<int> quantity = Quantity(lines, row);
        if (!quantity)
            return BadQuantityMessage(lines, row);
        lenses += *quantity;
    }

    if (order.montaj) {
        if (lenses > 2)
            return QString::fromUtf8(kTooManyLenses);
        int left = 0;
        int right = 0;
        for (int row = 0; row < lines.RowCount(); ++row) {
            const QString side = CheckedSideCode(lines.Cell(kLineSide, row));
            if (side == "STANG")
                ++left;
            else if (side == "DREPT")
                ++right;
            if (*Quantity(lines, row) >= 2)
                return QString::fromUtf8(kQuantityAboveOne);
        }
        if (left != 1 || right != 1)
            return QString::fromUtf8(kOneLeftOneRight);
    }

    if (!order.shopChosen)
        return QString::fromUtf8(kShopMissing);
    return {};
}
