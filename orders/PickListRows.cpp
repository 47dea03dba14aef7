#include "Unit3.h"

#include "common/StringTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StringGrid.h"

void TForm3::ReleaseCatalogueRows() {
    StringGrid2->RefillTable([](StringTable& rows) { rows.KeepOnlyShownRows(); });
    // Its items are made from the catalogue; the next reset gives it the new one's.
    SetComboItems(ComboBox2, 0, {});
}
