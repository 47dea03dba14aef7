#include "OrderListMark.h"

#include "Unit4.h"

#include "platform/ui/StringGrid.h"

#include <QString>

namespace {
constexpr int kOrderListColumns = 13;
constexpr int kPrintedColumn = 8;
constexpr int kDocumentIdColumn = 10;
} // namespace

void MarkOrderPrinted(const QString& docId) {
    if (Form4)
        MarkOrderPrinted(Form4->findChild<StringGrid*>(QStringLiteral("StringGrid1")), docId);
}

void MarkOrderPrinted(StringGrid* grid, const QString& docId) {
    if (!grid)
        return;
    // The list may not have been opened yet; its columns are what the mark writes into.
    if (grid->ColCount() < kOrderListColumns)
        grid->SetColCount(kOrderListColumns);
    for (int row = 0; row < grid->RowCount(); ++row)
        if (grid->Cells(kDocumentIdColumn, row) == docId) {
            grid->SetCells(kPrintedColumn, row, QStringLiteral("1"));
            break;
        }
    grid->Repaint();
}
