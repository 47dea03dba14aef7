#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class BluetoothGattCharacteristic;
class BluetoothGattService;
class BluetoothLE;

// A device found by a discovery of one BluetoothLE component, which owns it for its whole life:
// a later discovery of the same identifier reuses this object.
class BluetoothLEDevice {
public:
    BluetoothLEDevice(BluetoothLE* component, const QString& identifier);
    ~BluetoothLEDevice();
    BluetoothLEDevice(const BluetoothLEDevice&) = delete;
    BluetoothLEDevice& operator=(const BluetoothLEDevice&) = delete;

    // The device UUID where the platform gives one (Apple), else the address text.
    QString Identifier() const { return identifier_; }
    QString DeviceName() const { return name_; }
    // Empty where the platform hides addresses.
    QString Address() const { return address_; }
    // The module that drives the device, for diagnostics.
    QString UnitName() const;
    BluetoothLE* Component() const { return component_; }

    // Connected, as the last service request or disconnect left it.
    bool Connected() const { return connected_; }
    // Why the last service request failed; empty after one that succeeded.
    QString ServiceError() const { return serviceError_; }

    // The services of the present connection; empty while not connected.
    const QList<BluetoothGattService*>& Services() const { return services_; }
    // The first service with this UUID (any letter case, braces optional), or nullptr.
    BluetoothGattService* GetService(const QString& uuid) const;

    // The same operations as the component's, for this device; they throw BluetoothLEError.
    void DiscoverServices();
    void ReadCharacteristic(BluetoothGattCharacteristic* characteristic);
    void WriteCharacteristic(BluetoothGattCharacteristic* characteristic);
    void SetCharacteristicNotification(BluetoothGattCharacteristic* characteristic, bool enable);

private:
    friend class BluetoothLE;

    BluetoothLE* component_;
    QString identifier_;
    QString name_;
    QString address_;
    bool connected_ = false;
    QString serviceError_;
    // Every service ever listed stays alive, so pointers held elsewhere remain valid.
    std::vector<std::unique_ptr<BluetoothGattService>> owned_;
    QList<BluetoothGattService*> services_;
};
