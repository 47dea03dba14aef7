#pragma once

#include "platform/ble/BluetoothPropertyFlags.h"

#include <QByteArray>
#include <QString>

class BluetoothGattService;

// A GATT characteristic and its stored value: the last value read, notified or set.
// Typed reads and sets are little-endian at a byte offset; a read that does not fit the stored
// value, or text that does not decode, throws BluetoothLEError and leaves the value as it was.
class BluetoothGattCharacteristic {
public:
    explicit BluetoothGattCharacteristic(const QString& uuid,
                                         BluetoothPropertyFlags properties = {},
                                         BluetoothGattService* service = nullptr);

    QString UUID() const { return uuid_; }
    QString UUIDName() const;
    BluetoothPropertyFlags Properties() const { return properties_; }
    BluetoothGattService* Service() const { return service_; }

    QByteArray GetValue() const { return value_; }
    void SetValue(const QByteArray& value) { value_ = value; }

    // The value from offset on, as UTF-8 or as UTF-16 little-endian text; a final zero
    // terminator is dropped.
    QString GetValueAsString(int offset = 0, bool isUtf8 = true) const;
    // Replaces the whole value.
    void SetValueAsString(const QString& text, bool isUtf8 = true);

    qint8 GetValueAsInt8(int offset = 0) const;
    qint16 GetValueAsInt16(int offset = 0) const;
    qint32 GetValueAsInt32(int offset = 0) const;
    qint64 GetValueAsInt64(int offset = 0) const;
    quint8 GetValueAsUInt8(int offset = 0) const;
    quint16 GetValueAsUInt16(int offset = 0) const;
    quint32 GetValueAsUInt32(int offset = 0) const;
    quint64 GetValueAsUInt64(int offset = 0) const;
    double GetValueAsDouble(int offset = 0) const;
    float GetValueAsSingle(int offset = 0) const;

    // Put the bytes at offset, which lies within the value or at its end: a shorter value grows,
    // the bytes of a longer value behind them stay.
    void SetValueAsInt8(qint8 value, int offset = 0);
    void SetValueAsInt16(qint16 value, int offset = 0);
    void SetValueAsInt32(qint32 value, int offset = 0);
    void SetValueAsInt64(qint64 value, int offset = 0);
    void SetValueAsUInt8(quint8 value, int offset = 0);
    void SetValueAsUInt16(quint16 value, int offset = 0);
    void SetValueAsUInt32(quint32 value, int offset = 0);
    void SetValueAsUInt64(quint64 value, int offset = 0);
    void SetValueAsDouble(double value, int offset = 0);
    void SetValueAsSingle(float value, int offset = 0);

private:
    friend class BluetoothLE;

    template <class T> T Read(int offset, const char* typeName) const;
    template <class T> void Write(T value, int offset, const char* typeName);

    QString uuid_;
    BluetoothPropertyFlags properties_;
    BluetoothGattService* service_;
    QByteArray value_;
};
