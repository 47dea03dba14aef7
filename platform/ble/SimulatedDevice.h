#pragma once

#include "platform/ble/BluetoothLEBackend.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

// A device described in code: name, identifier, address and its services.
struct SimulatedDeviceDescription {
    QString identifier;
    QString name;
    QString address;
    QList<BluetoothLEServiceInfo> services;
};

// A characteristic of a simulated device. Every write is recorded (a printer); Notify sends a
// value to the components subscribed to it (a scanner).
class SimulatedCharacteristic : public QObject {
    Q_OBJECT
public:
    SimulatedCharacteristic(const BluetoothLECharacteristicInfo& info, QObject* parent);

    QString UUID() const { return uuid_; }
    BluetoothPropertyFlags Properties() const { return properties_; }
    QByteArray Value() const { return value_; }
    void SetValue(const QByteArray& value) { value_ = value; }

    // Each write in the order it came, and all of them joined.
    QList<QByteArray> Writes() const { return writes_; }
    QByteArray WrittenBytes() const;
    void ClearWrites() { writes_.clear(); }

    // Sets the value to the text in UTF-8 and notifies it with status 0.
    void Notify(const QString& text);
    void NotifyValue(const QByteArray& value, int status = 0);

    // Called by the backends when a component writes.
    void RecordWrite(const QByteArray& value);

    // While set, a write cannot be started, as when the link is lost: the backends throw.
    bool WritesFail() const { return writesFail_; }
    void SetWritesFail(bool fail) { writesFail_ = fail; }

signals:
    void Written(const QByteArray& value);
    void Notified(const QByteArray& value, int status);

private:
    QString uuid_;
    BluetoothPropertyFlags properties_;
    QByteArray value_;
    QList<QByteArray> writes_;
    bool writesFail_ = false;
};

class SimulatedDevice : public QObject {
    Q_OBJECT
public:
    SimulatedDevice(const SimulatedDeviceDescription& description, QObject* parent);

    QString Identifier() const { return identifier_; }
    QString DeviceName() const { return name_; }
    QString Address() const { return address_; }

    // A device out of range is not found and does not answer; leaving range disconnects it.
    bool InRange() const { return inRange_; }
    void SetInRange(bool inRange);
    // Drops every component's connection to the device, as when it is switched off and on.
    void Disconnect();
    // Every component lets go of the device: its entry in their discovered lists turns empty.
    void Drop() { emit Dropped(); }

    // The services with the characteristics' present values.
    QList<BluetoothLEServiceInfo> Services() const;
    int ServiceCount() const { return int(services_.size()); }
    int CharacteristicCount(int service) const;
    SimulatedCharacteristic* CharacteristicAt(int service, int characteristic) const;
    // The first match by UUID (any letter case, braces optional), or nullptr.
    SimulatedCharacteristic* Characteristic(const QString& serviceUuid,
                                            const QString& characteristicUuid) const;

signals:
    void Disconnected();
    void Dropped();

private:
    struct Service {
        QString uuid;
        std::vector<SimulatedCharacteristic*> characteristics; // children of the device
    };

    QString identifier_;
    QString name_;
    QString address_;
    bool inRange_ = true;
    std::vector<Service> services_;
};
