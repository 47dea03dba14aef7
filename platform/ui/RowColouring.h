#pragma once

#include "StringGrid.h"

#include <QColor>

class QPainter;
class QRect;

// The shade of the second, fourth, ... rows of every grid.
inline const QColor OddRowColour = QColor::fromRgba(0xFFF2F2F2);

// Fills a cell at opacity 0.5 with square corners; in the grid's last column the fill reaches
// on to the right edge of the form, so the band runs past the last column.
void FillRowOverlay(QPainter* painter, const QRect& cellRect, int col, const StringGrid& grid,
                    const QColor& colour);

// The shade of odd rows (row % 2 == 1); even rows get nothing.
void PaintOddRowBand(QPainter* painter, const QRect& cellRect, int col, int row,
                     const StringGrid& grid);

// A cell painter that applies PaintOddRowBand to grid.
StringGrid::CellPainter OddRowBandPainter(const StringGrid* grid);
