#pragma once

#include "platform/ble/BluetoothLEBackend.h"

#include <QSet>

#include <map>
#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;
class QLowEnergyCharacteristic;
class QLowEnergyController;
class QLowEnergyDescriptor;
class QLowEnergyService;
class QTimer;

// The product's radio: QBluetoothDeviceDiscoveryAgent for discoveries, one QLowEnergyController
// per device for its services, notifications through the client characteristic configuration
// descriptor, and one write at a time per device. A connection or service discovery that has not
// ended within the request limit is given up: the controller goes, the next request makes a fresh
// one.
class QtBluetoothBackend : public BluetoothLEBackend {
    Q_OBJECT
public:
    explicit QtBluetoothBackend(QObject* parent = nullptr);
    ~QtBluetoothBackend() override;

    QString Name() const override { return QStringLiteral("QtBluetoothBackend"); }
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

private:
    struct Link;

    void MakeAgent();
    void FinishDiscovery();
    void HandleDeviceDiscovered(const QBluetoothDeviceInfo& info);
    void PruneUnseenLinks();
    Link& LinkFor(const QString& identifier);
    void MakeController(const QString& identifier, Link& link);
    void MakeServices(const QString& identifier, Link& link);
    void WatchService(const QString& identifier, QLowEnergyService* service);
    void HandleServiceError(const QString& identifier, QLowEnergyService* service, int error);
    void ServiceDone(const QString& identifier, QLowEnergyService* service);
    void FinishServices(const QString& identifier);
    // Ends the link for good: its controller goes, its writes and subscriptions fail, a service
    // request under way fails with message, and Disconnected follows if it was connected.
    void DropController(const QString& identifier, const QString& message);
    void PumpWrites(const QString& identifier);
    void FailWrite(const QString& identifier);
    Link* FindLink(const QString& identifier) const;
    Link& RequireConnected(const BluetoothLEGattPath& path) const;
    bool PathOf(const QString& identifier, QLowEnergyService* service,
                const QLowEnergyCharacteristic& characteristic, BluetoothLEGattPath& path) const;

    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr; // child
    QTimer* watchdog_;                                // child
    bool discovering_ = false;
    bool starting_ = false;
    int startError_ = 0;
    QSet<QString> seen_; // by the running discovery
    std::map<QString, std::unique_ptr<Link>> links_;
};
