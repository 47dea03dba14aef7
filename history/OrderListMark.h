#pragma once

class QString;
class StringGrid;

// Marks the first row of the order list's visible grid whose document id (column 10) is docId
// as printed (column 8 := "1") and repaints the grid. The rows a filter hides, and the list's
// mirror, stay as they are.
void MarkOrderPrinted(const QString& docId);
void MarkOrderPrinted(StringGrid* grid, const QString& docId);
