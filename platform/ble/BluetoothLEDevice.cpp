/*
 * Device object made by the component. It keeps a pointer back to that BluetoothLE and forwards
 * each request with itself as the device, so the component's ownership and position checks apply.
 * GetService searches only the current service list, which stays empty until a service discovery
 * succeeds.
 */
#include "platform/ble/BluetoothLEDevice.h"

#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothUuid.h"

BluetoothLEDevice::BluetoothLEDevice(BluetoothLE* component, const QString& identifier)
    : component_(component), identifier_(identifier) {}

BluetoothLEDevice::~BluetoothLEDevice() = default;

QString BluetoothLEDevice::UnitName() const {
    return component_->BackendName();
}

BluetoothGattService* BluetoothLEDevice::GetService(const QString& uuid) const {
    return FindByUuid(services_, uuid);
}

void BluetoothLEDevice::DiscoverServices() {
    component_->DiscoverServices(this);
}

void BluetoothLEDevice::ReadCharacteristic(BluetoothGattCharacteristic* characteristic) {
    component_->ReadCharacteristic(this, characteristic);
}

void BluetoothLEDevice::WriteCharacteristic(BluetoothGattCharacteristic* characteristic) {
    component_->WriteCharacteristic(this, characteristic);
}

void BluetoothLEDevice::SetCharacteristicNotification(BluetoothGattCharacteristic* characteristic,
                                                      bool enable) {
    // Disabling goes through UnSubscribeToCharacteristic, which skips the Notify and Indicate
    // check.
    if (enable)
        component_->SubscribeToCharacteristic(this, characteristic);
    else
        component_->UnSubscribeToCharacteristic(this, characteristic);
}
