#pragma once

#include <QString>
#include <QStringList>

#include "common/TextColumn.h"

class StringTable;

enum class ScanOutcome {
    NotFound, // no product holds the code
    Refused,  // a third article of a fitting order
    Failed,   // the quantity to raise is not a whole number that can grow by one
    Added,    // a row appended or a quantity raised
};

struct ScanResult {
    ScanOutcome outcome = ScanOutcome::NotFound;
    QString message; // shown to the agent; empty when none
};

// The catalogue row of the first barcode entry that contains code (case counts), or -1. An
// empty code, and an entry beyond the catalogue's rows, find nothing.
int FindBarcode(const TextList& barcodes, int catalogueRows, const QString& code);

// Looks a scanned or typed code up and adds its product to grid (rows in the order-line
// layout). Normal mode raises the first row of the product by one or appends a row; fitting
// mode pairs a lens already alone in the order with its other side, appends the first or second
// article, and refuses a third. grid is written only when the outcome is Added.
ScanResult AddScannedProduct(StringTable& grid, const QString& code, bool montajMode,
                             const TextList& barcodes, const StringTable& catalogue);
