#include "Unit3.h"

#include "common/StringTable.h"
#include "platform/ui/StringGrid.h"

void TForm3::ReleaseCatalogueRows() {
    StringGrid2->RefillTable([](StringTable& rows) { rows.KeepOnlyShownRows(); });
}
