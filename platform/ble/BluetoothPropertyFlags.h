#pragma once

#include <QFlags>

// A characteristic's property flags; the bit order is the one the device explorer lists them in.
enum class BluetoothPropertyFlag : unsigned {
    Broadcast = 0x01,
    ExtendedProps = 0x02,
    Notify = 0x04,
    Indicate = 0x08,
    Read = 0x10,
    Write = 0x20,
    WriteNoResponse = 0x40,
    SignedWrite = 0x80,
};
Q_DECLARE_FLAGS(BluetoothPropertyFlags, BluetoothPropertyFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(BluetoothPropertyFlags)
