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

BluetoothPropertyFlags PropertiesFromQt(QLowEnergyCharacteristic::PropertyTypes properties);

// Why a discovery agent error means Bluetooth LE cannot be used (Failed when it says nothing
// more specific).
BluetoothLEAvailability AvailabilityFromAgentError(QBluetoothDeviceDiscoveryAgent::Error error);

// Bytes per write for an ATT MTU: the MTU less the 3-byte header, 20 when it is not known.
int ChunkSize(int mtu);

// Consecutive pieces of at most chunkSize bytes; an empty value is one empty piece.
QList<QByteArray> SplitIntoChunks(const QByteArray& value, int chunkSize);
