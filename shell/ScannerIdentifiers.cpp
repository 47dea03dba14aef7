#include "ScannerIdentifiers.h"

// Only a-z: full Unicode upper-casing would also turn look-alikes such as U+017F into "S".
static QString AsciiUpper(QString text) {
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return text;
}

ScannerIdentifiers ChooseScannerIdentifiers(const QString& scannerName) {
    if (AsciiUpper(scannerName) == u"BARCODE SCANNER")
        return {QString::fromLatin1(kScannerServiceAe30),
                QString::fromLatin1(kScannerCharacteristicAe02)};
    return {QString::fromLatin1(kScannerServiceFff0),
            QString::fromLatin1(kScannerCharacteristicFff1)};
}
