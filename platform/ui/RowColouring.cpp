#include "RowColouring.h"

#include <QPainter>

#include <algorithm>

void FillRowOverlay(QPainter* painter, const QRect& cellRect, int col, const StringGrid& grid,
                    const QColor& colour) {
    QRect band = cellRect;
    if (col + 1 == grid.ColCount())
        band.setRight(std::max(band.right(), grid.window()->width()));
    painter->save();
    painter->setOpacity(0.5);
    painter->fillRect(band, colour);
    painter->restore();
}

void PaintOddRowBand(QPainter* painter, const QRect& cellRect, int col, int row,
                     const StringGrid& grid) {
    if (row % 2 == 1)
        FillRowOverlay(painter, cellRect, col, grid, OddRowColour);
}

StringGrid::CellPainter OddRowBandPainter(const StringGrid* grid) {
    return [grid](QPainter* painter, const QRect& cellRect, int col, int row) {
        PaintOddRowBand(painter, cellRect, col, row, *grid);
    };
}
