#pragma once

#include <QString>

#include <stdexcept>

// What the component throws when an operation cannot be started; what() is a text for the user.
class BluetoothLEError : public std::runtime_error {
public:
    explicit BluetoothLEError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Why Bluetooth LE cannot be used on this device.
enum class BluetoothLEAvailability {
    Available,
    NoAdapter,
    SwitchedOff,
    NoPermission,
    LocationOff,
    NotSupported,
    Failed,
};

// The one text for each reason, shared by both backends; detail is used for Failed only.
QString UnavailableText(BluetoothLEAvailability availability, const QString& detail = {});

// GATT status of a read, notification or write as the component reports it.
enum class BluetoothGattStatus : int {
    Success = 0,
    Failure = 257,
};
