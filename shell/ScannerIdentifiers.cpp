/*
 * Picks the service and characteristic UUIDs to subscribe to from the stored scanner name.
 */
#include "ScannerIdentifiers.h"

#include "common/AsciiCase.h"

ScannerIdentifiers ChooseScannerIdentifiers(const QString& scannerName) {
    // An empty name fails this match and gets FFF0/FFF1.
    if (AsciiUpper(scannerName) == u"BARCODE SCANNER")
        return {QString::fromLatin1(kScannerServiceAe30),
                QString::fromLatin1(kScannerCharacteristicAe02)};
    return {QString::fromLatin1(kScannerServiceFff0),
            QString::fromLatin1(kScannerCharacteristicFff1)};
}
