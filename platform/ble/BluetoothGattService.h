#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class BluetoothGattCharacteristic;
class BluetoothLEDevice;

// A GATT service of a device with its characteristics, as the last service discovery found them.
class BluetoothGattService {
public:
    explicit BluetoothGattService(const QString& uuid, BluetoothLEDevice* device = nullptr);
    ~BluetoothGattService();
    BluetoothGattService(const BluetoothGattService&) = delete;
    BluetoothGattService& operator=(const BluetoothGattService&) = delete;

    QString UUID() const { return uuid_; }
    QString UUIDName() const;
    BluetoothLEDevice* Device() const { return device_; }
    const QList<BluetoothGattCharacteristic*>& Characteristics() const { return characteristics_; }
    // The first characteristic with this UUID (any letter case, braces optional), or nullptr.
    BluetoothGattCharacteristic* GetCharacteristic(const QString& uuid) const;

private:
    friend class BluetoothLE;

    QString uuid_;
    BluetoothLEDevice* device_;
    // Every characteristic ever listed stays alive, so pointers held elsewhere remain valid.
    std::vector<std::unique_ptr<BluetoothGattCharacteristic>> owned_;
    QList<BluetoothGattCharacteristic*> characteristics_;
};
