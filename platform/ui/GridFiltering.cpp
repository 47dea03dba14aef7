#include "GridFiltering.h"

#include "StringGrid.h"
#include "common/Assertion.h"
#include "common/GridFilter.h"
#include "common/StringTable.h"

void FilterStringGrid(const QString& term, StringGrid* dest, const StringTable* source) {
    Assert(source, NoSourceMessage);
    Assert(dest, NoDestMessage);
    try {
        StringTable rows(dest->ColCount(), 0);
        FilterStringTable(term, &rows, source);
        // Filtering starts from an empty grid, so a filtered grid has no row selected.
        if (!term.isEmpty())
            dest->SetSelected(-1);
        dest->SetTable(std::move(rows));
    } catch (...) {
        dest->Repaint();
        throw;
    }
    dest->Repaint();
}
