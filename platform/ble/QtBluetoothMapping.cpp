/*
 * Translates between QtBluetooth types and the component's own: device identifiers to text and
 * back, characteristic property bits to BluetoothPropertyFlags, and discovery agent errors to an
 * availability. An identifier is the braced, upper-case device UUID when the platform gives one,
 * else the address text, and DeviceInfoFromIdentifier tells the two apart by the leading brace.
 */
#include "platform/ble/QtBluetoothMapping.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>

#include <algorithm>
#include <utility>

QString UuidText(const QBluetoothUuid& uuid) {
    // Upper case gives one text per UUID however Qt cases it, so identifiers compare equal as
    // strings.
    return uuid.toString(QUuid::WithBraces).toUpper();
}

QString DeviceIdentifier(const QBluetoothDeviceInfo& info) {
    if (!info.deviceUuid().isNull())
        return UuidText(info.deviceUuid());
    return info.address().toString();
}

QBluetoothDeviceInfo DeviceInfoFromIdentifier(const QString& identifier) {
    QBluetoothDeviceInfo info;
    // A leading brace selects the UUID reading, matching the braced form UuidText produces; any
    // other text is tried as an address, and text that is neither leaves info default-constructed
    // and invalid.
    if (identifier.startsWith(u'{')) {
        const QBluetoothUuid uuid(identifier);
        if (!uuid.isNull())
            info = QBluetoothDeviceInfo(uuid, QString(), 0);
    } else if (const QBluetoothAddress address(identifier); !address.isNull()) {
        info = QBluetoothDeviceInfo(address, QString(), 0);
    }
    // Only a valid info is marked Low Energy; an invalid one is returned as is so the caller can
    // check isValid.
    if (info.isValid())
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

BluetoothPropertyFlags PropertiesFromQt(QLowEnergyCharacteristic::PropertyTypes properties) {
    using Q = QLowEnergyCharacteristic;
    using Our = BluetoothPropertyFlag;
    // Each Qt bit present adds its paired flag, e.g. Read|Notify becomes Read|Notify; Qt bits not
    // in the table are dropped.
    static constexpr std::pair<Q::PropertyType, Our> table[] = {
        {Q::Broadcasting, Our::Broadcast},
        {Q::Read, Our::Read},
        {Q::WriteNoResponse, Our::WriteNoResponse},
        {Q::Write, Our::Write},
        {Q::Notify, Our::Notify},
        {Q::Indicate, Our::Indicate},
        {Q::WriteSigned, Our::SignedWrite},
        {Q::ExtendedProperty, Our::ExtendedProps},
    };
    BluetoothPropertyFlags flags;
    for (const auto& [qt, our] : table)
        if (properties.testFlag(qt))
            flags |= our;
    return flags;
}

BluetoothLEAvailability AvailabilityFromAgentError(QBluetoothDeviceDiscoveryAgent::Error error) {
    using Agent = QBluetoothDeviceDiscoveryAgent;
    switch (error) {
    case Agent::NoError:
        return BluetoothLEAvailability::Available;
    case Agent::PoweredOffError:
        return BluetoothLEAvailability::SwitchedOff;
    case Agent::InvalidBluetoothAdapterError:
        return BluetoothLEAvailability::NoAdapter;
    case Agent::UnsupportedPlatformError:
    case Agent::UnsupportedDiscoveryMethod:
        return BluetoothLEAvailability::NotSupported;
    case Agent::LocationServiceTurnedOffError:
        return BluetoothLEAvailability::LocationOff;
    case Agent::MissingPermissionsError:
        return BluetoothLEAvailability::NoPermission;
    // Every error not listed above reads as Failed.
    default:
        return BluetoothLEAvailability::Failed;
    }
}
