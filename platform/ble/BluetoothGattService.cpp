/*
 * Builds a service around a UUID passed through NormalizeUuid, and answers name and characteristic
 * lookups by handing its UUID or its characteristics list to the shared helpers from
 * BluetoothUuid.
 */
#include "platform/ble/BluetoothGattService.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothUuid.h"

BluetoothGattService::BluetoothGattService(const QString& uuid, BluetoothLEDevice* device)
    : uuid_(NormalizeUuid(uuid)), device_(device) {}

BluetoothGattService::~BluetoothGattService() = default;

QString BluetoothGattService::UUIDName() const {
    return KnownUuidName(uuid_);
}

BluetoothGattCharacteristic* BluetoothGattService::GetCharacteristic(const QString& uuid) const {
    return FindByUuid(characteristics_, uuid);
}
