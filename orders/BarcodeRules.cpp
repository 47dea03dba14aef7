#include "BarcodeRules.h"

#include "OrderLineRules.h"

#include "common/StringTable.h"

#include <algorithm>

namespace {

// Catalogue columns.
enum { kItemId = 0, kName = 1, kStock = 2, kRowNumber = 3, kSideCode = 4 };

QString CellOf(const StringTable& table, int col, int row) {
    static const QString empty;
    return col < table.ColCount() ? table.Cell(col, row) : empty;
}

// The side opposite to the order's first row; "Stang" in an empty order.
QString OppositeOfFirstRow(const StringTable& grid) {
    if (grid.RowCount() > 0 && CellOf(grid, kLineSide, 0).trimmed().toUpper() == u"STANG")
        return SideText(LensSide::Drept);
    return SideText(LensSide::Stang);
}

QString AppendedSide(const StringTable& grid, bool montajMode, const QString& sideCode) {
    if (montajMode && sideCode.trimmed().isEmpty())
        return OppositeOfFirstRow(grid);
    return ResolveSide(false, LensSide::None, sideCode).side;
}

void FitColumns(StringTable& grid) {
    if (grid.ColCount() < kOrderLineColumns)
        grid.SetColCount(kOrderLineColumns);
}

void AppendProduct(StringTable& grid, const StringTable& catalogue, int product,
                   const QString& quantity, const QString& side) {
    FitColumns(grid);
    grid.AppendRow({CellOf(catalogue, kItemId, product), CellOf(catalogue, kName, product),
                    quantity, side, CellOf(catalogue, kRowNumber, product),
                    CellOf(catalogue, kStock, product)});
}

} // namespace

int FindBarcode(const TextList& barcodes, int catalogueRows, const QString& code) {
    const int entries = std::min(barcodes.size(), catalogueRows);
    // An entry is valid text, so it holds no lone surrogate.
    if (code.isEmpty() || entries <= 0 || !QStringView(code).isValidUtf16())
        return -1;
    const QByteArray utf8 = code.toUtf8();
    const std::string_view wanted(utf8.constData(), static_cast<size_t>(utf8.size()));
    // The entries lie one after another: one search over all of them, skipping a match that
    // runs from one entry into the next.
    const TextColumn& column = *barcodes.Column();
    const std::string_view all = column.AllBytes().substr(0, column.End(entries - 1));
    for (size_t at = all.find(wanted); at != std::string_view::npos;
         at = all.find(wanted, at + 1)) {
        const int entry = column.IndexAt(at);
        if (at + wanted.size() <= column.End(entry))
            return entry;
    }
    return -1;
}

ScanResult AddScannedProduct(StringTable& grid, const QString& code, bool montajMode,
                             const TextList& barcodes, const StringTable& catalogue) {
    const int product = FindBarcode(barcodes, catalogue.RowCount(), code);
    if (product < 0)
        return {ScanOutcome::NotFound,
                QStringLiteral("Produsul cu BarCode-ul scanat nu a fost gasit...\n") + code};
    const QString& itemId = CellOf(catalogue, kItemId, product);
    const QString& sideCode = CellOf(catalogue, kSideCode, product);
    const QString one = QStringLiteral("1");

    if (montajMode) {
        // A lens alone in the order is paired with its other side; the rest of the design
        // expects one left and one right lens.
        if (grid.RowCount() == 1 && CellOf(grid, kLineItemId, 0) == itemId) {
            AppendProduct(grid, catalogue, product, one, OppositeOfFirstRow(grid));
            return {ScanOutcome::Added, QString()};
        }
        if (grid.RowCount() >= 2)
            return {ScanOutcome::Refused,
                    QStringLiteral("Atentie aceata comanda cu MONTAJ nu poate contine mai mult "
                                   "de doua articole....")};
        AppendProduct(grid, catalogue, product, one, AppendedSide(grid, true, sideCode));
        return {ScanOutcome::Added, QString()};
    }

    for (int row = 0; row < grid.RowCount(); ++row) {
        if (CellOf(grid, kLineItemId, row) != itemId)
            continue;
        const QuantitySum raised = AddQuantities(CellOf(grid, kLineQuantity, row), one);
        if (!raised.sum)
            return {ScanOutcome::Failed, raised.message};
        FitColumns(grid);
        grid.SetCell(kLineQuantity, row, QString::number(*raised.sum));
        return {ScanOutcome::Added, QString()};
    }
    AppendProduct(grid, catalogue, product, one, AppendedSide(grid, false, sideCode));
    return {ScanOutcome::Added, QString()};
}
