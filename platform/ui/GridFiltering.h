#pragma once

class QString;
class StringGrid;
class StringTable;

// Shows in dest the rows of source that contain term (all rows for an empty term), with one
// model reset. A non-empty term leaves no row selected; an empty one keeps the selected row when
// it still exists. A missing grid or table throws AssertionFailure before anything changes.
void FilterStringGrid(const QString& term, StringGrid* dest, const StringTable* source);
