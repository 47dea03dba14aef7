/*
 * Shades grid cells at half opacity to make row bands. The fill in the widened column runs on to
 * the form's right edge. OddRowBandPainter wraps the odd-row shade as a StringGrid cell painter.
 */
#include "RowColouring.h"

#include <QPainter>

#include <algorithm>

void FillRowOverlay(QPainter* painter, const QRect& cellRect, int col, const StringGrid& grid,
                    const QColor& colour, int widenCol) {
    QRect band = cellRect;
    // With widenCol -1 and 5 columns, only column 4 widens, and std::max keeps the cell's own edge
    // when the form is narrower.
    if (col == (widenCol < 0 ? grid.ColCount() - 1 : widenCol))
        band.setRight(std::max(band.right(), grid.window()->width()));
    painter->save();
    painter->setOpacity(0.5);
    painter->fillRect(band, colour);
    painter->restore();
}

void PaintOddRowBand(QPainter* painter, const QRect& cellRect, int col, int row,
                     const StringGrid& grid, int widenCol) {
    if (row % 2 == 1)
        FillRowOverlay(painter, cellRect, col, grid, OddRowColour, widenCol);
}

StringGrid::CellPainter OddRowBandPainter(const StringGrid* grid) {
    return [grid](QPainter* painter, const QRect& cellRect, int col, int row) {
        PaintOddRowBand(painter, cellRect, col, row, *grid);
    };
}
