#pragma once

#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/BluetoothPropertyFlags.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QByteArray>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <QString>

class QBluetoothDeviceInfo;
class QBluetoothUuid;

// Translations between QtBluetooth and the component, apart from the backend so they can be
// tested on a machine without an adapter.

QString UuidText(const QBluetoothUuid& uuid);

// The device UUID where the platform gives one (Apple), else the address text.
QString DeviceIdentifier(const QBluetoothDeviceInfo& info);

// A device for a connection by its identifier alone (a device UUID or an address); invalid when
// the text is neither.
QBluetoothDeviceInfo DeviceInfoFromIdentifier(const QString& identifier);

BluetoothPropertyFlags PropertiesFromQt(QLowEnergyCharacteristic::PropertyTypes properties);

// Why a discovery agent error means Bluetooth LE cannot be used (Failed when it says nothing
// more specific).
BluetoothLEAvailability AvailabilityFromAgentError(QBluetoothDeviceDiscoveryAgent::Error error);
