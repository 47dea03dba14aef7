#pragma once

#include "platform/ble/BluetoothLEBackend.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>

class SimulatedCharacteristic;
class SimulatedDevice;
class SimulatedDevices;

// A radio over SimulatedDevices that behaves as a real one does: discoveries end with a timer,
// connections, writes and subscriptions are answered later from the event loop, failures are
// reported through the same signals as success (only a call that cannot start throws), a lost
// link fails every write still queued, and a request left unanswered ends after the limit.
class SimulatedBackend : public BluetoothLEBackend {
    Q_OBJECT
public:
    // Holds the devices weakly: once they are gone, Bluetooth LE counts as unavailable.
    explicit SimulatedBackend(SimulatedDevices* devices, QObject* parent = nullptr);
    ~SimulatedBackend() override;

    QString Name() const override { return QStringLiteral("SimulatedBackend"); }
    void StartDiscovery(int timeoutMs) override;
    void StopDiscovery() override;
    void DiscoverServices(const QString& identifier) override;
    void Read(const BluetoothLEGattPath& path) override;
    void Write(const BluetoothLEGattPath& path, const QByteArray& value,
               BluetoothWriteMode mode) override;
    void SetNotification(const BluetoothLEGattPath& path, bool enable) override;
    void Disconnect(const QString& identifier) override;
    void DisconnectAll() override;
    int Mtu(const QString& identifier) const override;
    int RequestLimitMs() const override;

private:
    struct PendingWrite {
        BluetoothLEGattPath path;
        QByteArray value;
    };
    // This component's link to one device.
    struct Link {
        bool connected = false;
        std::unique_ptr<QTimer> request; // the service request under way and its limit
        std::deque<PendingWrite> writes; // the first is in flight while writing is set
        bool writing = false;
        QList<BluetoothLEGattPath> subscribed;
        int generation = 0; // counts the connections, so answers of an old one are dropped
    };

    void Watch(SimulatedDevice* device);
    void ReportInRange();
    void RequireAvailable() const;
    SimulatedCharacteristic* RequireConnected(const BluetoothLEGattPath& path) const;
    SimulatedDevice* Reachable(const QString& identifier) const;
    Link& LinkOf(const QString& identifier);
    // Runs fn after ms on the event loop while the link's connection is still the same one.
    template <class Fn> void Later(const QString& identifier, int ms, Fn fn);
    void Connected(const QString& identifier);
    void AnswerServices(const QString& identifier);
    void EndRequest(const QString& identifier, const QString& failure);
    void DeliverWrite(const QString& identifier);
    void NextWrite(const QString& identifier);
    // Ends the connection and the service request under way, failing what was queued.
    void DropLink(const QString& identifier, const QString& requestFailure);

    QPointer<SimulatedDevices> devices_;
    QTimer discoveryTimer_;
    QStringList reported_; // devices reported by the running discovery
    std::map<QString, Link> links_;
};
