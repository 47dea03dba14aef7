// The scanner identifiers: the service and characteristic a scanner's name selects.
#include "shell/ScannerIdentifiers.h"

#include <gtest/gtest.h>

// Shows both identifiers in failure messages.
static void PrintTo(const ScannerIdentifiers& ids, std::ostream* os) {
    *os << ids.ServiceUuid.toStdString() << " / " << ids.CharacteristicUuid.toStdString();
}

// Only the exact words "barcode scanner", in any ASCII case, select the first pair. An added,
// doubled or changed space, a hyphen, a non-ASCII letter or an empty name gives the second pair.
TEST(ScannerIdentifiers, BarcodeScannerNameInAnyCaseSelectsTheAe30Pair) {
    const ScannerIdentifiers ae30{"{0000AE30-0000-1000-8000-00805F9B34FB}",
                                  "{0000AE02-0000-1000-8000-00805F9B34FB}"};
    const ScannerIdentifiers fff0{"{0000FFF0-0000-1000-8000-00805F9B34FB}",
                                  "{0000FFF1-0000-1000-8000-00805F9B34FB}"};
    struct Case {
        const char16_t* name;
        const ScannerIdentifiers& ids;
    } cases[] = {
        {u"BARCODE SCANNER", ae30},
        {u"Barcode Scanner", ae30},
        {u"barcode scanner", ae30},
        {u"bArCoDe ScAnNeR", ae30},
        {u"", fff0},
        {u" BARCODE SCANNER", fff0},
        {u"BARCODE SCANNER ", fff0},
        {u"BARCODE SCANNER\t", fff0},
        {u"BARCODE  SCANNER", fff0},
        {u"BARCODE-SCANNER", fff0},
        {u"barcode \u017Fcanner", fff0}, // long s: upper-cases to "S" only outside ASCII rules
        {u"Zebra ZQ520", fff0},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(ChooseScannerIdentifiers(name), c.ids) << '"' << name.toStdString() << '"';
    }
}
