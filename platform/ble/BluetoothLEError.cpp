/*
 * Maps each reason Bluetooth LE cannot be used to one text for the user; every text, the empty one
 * for Available aside, starts with the same prefix.
 */
#include "platform/ble/BluetoothLEError.h"

QString UnavailableText(BluetoothLEAvailability availability, const QString& detail) {
    const QString prefix = QStringLiteral("Bluetooth LE is not available: ");
    switch (availability) {
    case BluetoothLEAvailability::Available:
        return {};
    case BluetoothLEAvailability::NoAdapter:
        return prefix + "no adapter";
    case BluetoothLEAvailability::SwitchedOff:
        return prefix + "switched off";
    case BluetoothLEAvailability::NoPermission:
        return prefix + "no permission";
    case BluetoothLEAvailability::LocationOff:
        return prefix + "location services are off";
    case BluetoothLEAvailability::NotSupported:
        return prefix + "not supported on this device";
    // Failed falls through to the end and carries the caller's detail, or a generic phrase when
    // that detail is empty.
    case BluetoothLEAvailability::Failed:
        break;
    }
    return prefix + (detail.isEmpty() ? QStringLiteral("unknown error") : detail);
}
