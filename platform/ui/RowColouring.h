#pragma once

#include "StringGrid.h"

#include <QColor>

class QPainter;
class QRect;

// The shade of the second, fourth, ... rows of every grid.
inline const QColor OddRowColour = QColor::fromRgba(0xFFF2F2F2);

// Fills a cell at opacity 0.5 with square corners; in column widenCol (the grid's last column
// when -1, shown or not) the fill reaches on to the right edge of the form, so the band runs past
// that column. The grid paints its text over the fill.
void FillRowOverlay(QPainter* painter, const QRect& cellRect, int col, const StringGrid& grid,
                    const QColor& colour, int widenCol = -1);

// The shade of odd rows (row % 2 == 1); even rows get nothing.
void PaintOddRowBand(QPainter* painter, const QRect& cellRect, int col, int row,
                     const StringGrid& grid, int widenCol = -1);

// A cell painter that applies PaintOddRowBand to grid.
StringGrid::CellPainter OddRowBandPainter(const StringGrid* grid);
