#include "GridFiltering.h"

#include "StringGrid.h"
#include "common/Assertion.h"
#include "common/GridFilter.h"
#include "common/StringTable.h"

void FilterStringGrid(const QString& term, StringGrid* dest, const StringTable* source) {
    Assert(source, NoSourceMessage);
    Assert(dest, NoDestMessage);
    try {
        // Filtering starts from an empty grid, so a filtered grid has no row selected.
        if (!term.isEmpty())
            dest->SetSelected(-1);
        dest->RefillTable([&](StringTable& rows) { FilterStringTable(term, &rows, source); });
    } catch (...) {
        dest->Repaint();
        throw;
    }
    dest->Repaint();
}
