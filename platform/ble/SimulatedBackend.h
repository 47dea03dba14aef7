#pragma once

#include "platform/ble/BluetoothLEBackend.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class SimulatedCharacteristic;
class SimulatedDevice;
class SimulatedDevices;

// A radio over SimulatedDevices: discoveries end with a timer, every answer comes from the
// event loop, and notifications reach this component only while it is subscribed.
class SimulatedBackend : public BluetoothLEBackend {
    Q_OBJECT
public:
    // Holds the devices weakly: once they are gone, Bluetooth LE counts as unavailable.
    explicit SimulatedBackend(SimulatedDevices* devices, QObject* parent = nullptr);

    QString Name() const override { return QStringLiteral("SimulatedBackend"); }
    void StartDiscovery(int timeoutMs) override;
    void StopDiscovery() override;
    void DiscoverServices(const QString& identifier) override;
    void Read(const BluetoothLEGattPath& path) override;
    void Write(const BluetoothLEGattPath& path, const QByteArray& value,
               BluetoothWriteMode mode) override;
    void SetNotification(const BluetoothLEGattPath& path, bool enable) override;
    void DisconnectAll() override;

private:
    void Watch(SimulatedDevice* device);
    void ReportInRange();
    void RequireAvailable() const;
    SimulatedCharacteristic* RequireConnected(const BluetoothLEGattPath& path) const;

    QPointer<SimulatedDevices> devices_;
    QTimer discoveryTimer_;
    QStringList reported_;   // devices reported by the running discovery
    QStringList connecting_; // service requests under way
    QStringList connected_;
    QList<BluetoothLEGattPath> subscribed_;
};
