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

    // While set, every write is answered with a failure and nothing is received.
    bool WritesFail() const { return writesFail_; }
    void SetWritesFail(bool fail) { writesFail_ = fail; }
    // While set, a write is neither received nor answered: the link's writes stall.
    bool WritesUnanswered() const { return writesUnanswered_; }
    void SetWritesUnanswered(bool unanswered) { writesUnanswered_ = unanswered; }

signals:
    void Written(const QByteArray& value);
    void Notified(const QByteArray& value, int status);

private:
    QString uuid_;
    BluetoothPropertyFlags properties_;
    QByteArray value_;
    QList<QByteArray> writes_;
    bool writesFail_ = false;
    bool writesUnanswered_ = false;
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

    // The ATT MTU its links negotiate.
    int Mtu() const { return mtu_; }
    void SetMtu(int mtu) { mtu_ = mtu; }

    // Misbehaviour of the next requests, each used up by the request it spoils: a connection
    // that fails (out of range at connect time), a connection or a service discovery that is
    // never answered, a subscription that is refused.
    void SetConnectionFailures(int count) { connectionFailures_ = count; }
    void SetUnansweredConnections(int count) { unansweredConnections_ = count; }
    void SetUnansweredDiscoveries(int count) { unansweredDiscoveries_ = count; }
    void SetRefusedSubscriptions(int count) { refusedSubscriptions_ = count; }
    bool TakeConnectionFailure() { return Take(connectionFailures_); }
    bool TakeUnansweredConnection() { return Take(unansweredConnections_); }
    bool TakeUnansweredDiscovery() { return Take(unansweredDiscoveries_); }
    bool TakeRefusedSubscription() { return Take(refusedSubscriptions_); }

    // A label printer that loses its link each time it has received this many whole CPCL
    // labels (each ends with "PRINT" and an empty line) over one connection; 0: never.
    int DropAfterLabels() const { return dropAfterLabels_; }
    void SetDropAfterLabels(int labels);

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
    static bool Take(int& count) {
        if (count <= 0)
            return false;
        --count;
        return true;
    }
    void CountLabels(const QByteArray& bytes);

    struct Service {
        QString uuid;
        std::vector<SimulatedCharacteristic*> characteristics; // children of the device
    };

    QString identifier_;
    QString name_;
    QString address_;
    bool inRange_ = true;
    int mtu_ = kDefaultAttMtu;
    int connectionFailures_ = 0;
    int unansweredConnections_ = 0;
    int unansweredDiscoveries_ = 0;
    int refusedSubscriptions_ = 0;
    int dropAfterLabels_ = 0;
    int labelsReceived_ = 0; // over the present connection
    QByteArray labelTail_;   // the end of the bytes received, where a label end may start
    std::vector<Service> services_;
};
