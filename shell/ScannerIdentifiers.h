#pragma once

#include <QString>

inline constexpr char kScannerServiceFff0[] = "{0000FFF0-0000-1000-8000-00805F9B34FB}";
inline constexpr char kScannerCharacteristicFff1[] = "{0000FFF1-0000-1000-8000-00805F9B34FB}";
inline constexpr char kScannerServiceAe30[] = "{0000AE30-0000-1000-8000-00805F9B34FB}";
inline constexpr char kScannerCharacteristicAe02[] = "{0000AE02-0000-1000-8000-00805F9B34FB}";

// The Bluetooth LE service and notifying characteristic to subscribe to on the barcode scanner.
struct ScannerIdentifiers {
    QString ServiceUuid;
    QString CharacteristicUuid;

    bool operator==(const ScannerIdentifiers&) const = default;
};

// Chosen from the stored scanner name: scanners that call themselves "BARCODE SCANNER" (any
// letter case) notify on AE30/AE02, every other one on FFF0/FFF1.
ScannerIdentifiers ChooseScannerIdentifiers(const QString& scannerName);
