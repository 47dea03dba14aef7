#pragma once

#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/SimulatedDevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The simulated radio neighbourhood that every SimulatedBackend made with it sees: the devices,
// whether Bluetooth LE can be used, and how long a discovery and a connection take.
class SimulatedDevices : public QObject {
    Q_OBJECT
public:
    static constexpr const char* DemoPrinterIdentifier = "{5A1D0C3E-7B42-4C1E-9F00-00000000F001}";
    static constexpr const char* DemoScannerIdentifier = "{5A1D0C3E-7B42-4C1E-9F00-00000000F002}";
    static constexpr const char* DemoBeaconIdentifier = "{5A1D0C3E-7B42-4C1E-9F00-00000000F003}";

    // The demo's fixed devices: "DEMO-PRINTER", "DEMO-SCANNER" and "DEMO-BEACON".
    static std::unique_ptr<SimulatedDevices> Demo();

    explicit SimulatedDevices(QObject* parent = nullptr);

    SimulatedDevice* AddDevice(const SimulatedDeviceDescription& description);
    QList<SimulatedDevice*> Devices() const { return devices_; }
    SimulatedDevice* Find(const QString& identifier) const;
    SimulatedCharacteristic* Characteristic(const QString& identifier, const QString& serviceUuid,
                                            const QString& characteristicUuid) const;
    // The demo printer's write characteristic and the demo scanner's notifying one.
    SimulatedCharacteristic* DemoPrinter() const;
    SimulatedCharacteristic* DemoScanner() const;

    BluetoothLEAvailability Availability() const { return availability_; }
    void SetAvailability(BluetoothLEAvailability availability) { availability_ = availability; }

    // A discovery lasts this long; below 0 (the default) it lasts the time-out asked for.
    int DiscoveryDuration() const { return discoveryDuration_; }
    void SetDiscoveryDuration(int ms) { discoveryDuration_ = ms; }
    // Time from a service request to its answer.
    int ConnectDelay() const { return connectDelay_; }
    void SetConnectDelay(int ms) { connectDelay_ = ms; }
    // Time a write, or a subscription's descriptor write, takes to be answered.
    int WriteDelay() const { return writeDelay_; }
    void SetWriteDelay(int ms) { writeDelay_ = ms; }
    // How long the backends let a connection or a service discovery go unanswered.
    int RequestLimitMs() const { return requestLimitMs_; }
    void SetRequestLimitMs(int ms) { requestLimitMs_ = ms; }

    // Device discoveries started by all backends, so a test can tell whether a search ran.
    int DiscoveriesStarted() const { return discoveriesStarted_; }
    // The time-out the last of them asked for.
    int LastDiscoveryTimeout() const { return lastDiscoveryTimeout_; }
    void NoteDiscoveryStarted(int timeoutMs) {
        ++discoveriesStarted_;
        lastDiscoveryTimeout_ = timeoutMs;
    }

signals:
    void DeviceAdded(SimulatedDevice* device);

private:
    QList<SimulatedDevice*> devices_; // children
    BluetoothLEAvailability availability_ = BluetoothLEAvailability::Available;
    int discoveryDuration_ = -1;
    int connectDelay_ = 0;
    int writeDelay_ = 2;
    int requestLimitMs_ = kBluetoothRequestLimitMs;
    int discoveriesStarted_ = 0;
    int lastDiscoveryTimeout_ = 0;
};
