#include "platform/ble/SimulatedBackend.h"

#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/SimulatedDevices.h"

SimulatedBackend::SimulatedBackend(SimulatedDevices* devices, QObject* parent)
    : BluetoothLEBackend(parent), devices_(devices) {
    discoveryTimer_.setSingleShot(true);
    connect(&discoveryTimer_, &QTimer::timeout, this, [this] {
        ReportInRange();
        emit DiscoveryFinished();
    });
    if (!devices_)
        return;
    for (SimulatedDevice* device : devices_->Devices())
        Watch(device);
    connect(devices_, &SimulatedDevices::DeviceAdded, this, &SimulatedBackend::Watch);
}

void SimulatedBackend::Watch(SimulatedDevice* device) {
    const QString id = device->Identifier();
    connect(device, &SimulatedDevice::Disconnected, this, [this, id] {
        if (!connected_.removeAll(id))
            return;
        subscribed_.removeIf([&id](const BluetoothLEGattPath& p) { return p.identifier == id; });
        Post([this, id] { emit Disconnected(id); });
    });
    connect(device, &SimulatedDevice::Dropped, this,
            [this, id] { Post([this, id] { emit DeviceLost(id); }); });
    for (int s = 0; s < device->ServiceCount(); ++s)
        for (int c = 0; c < device->CharacteristicCount(s); ++c) {
            const BluetoothLEGattPath path{id, s, c};
            connect(
                device->CharacteristicAt(s, c), &SimulatedCharacteristic::Notified, this,
                [this, path](const QByteArray& value, int status) {
                    if (!subscribed_.contains(path) || !connected_.contains(path.identifier))
                        return;
                    Post([this, path, value, status] { emit ValueArrived(path, value, status); });
                });
        }
}

void SimulatedBackend::RequireAvailable() const {
    if (!devices_)
        throw BluetoothLEError(UnavailableText(BluetoothLEAvailability::NoAdapter));
    if (devices_->Availability() != BluetoothLEAvailability::Available)
        throw BluetoothLEError(UnavailableText(devices_->Availability()));
}

void SimulatedBackend::StartDiscovery(int timeoutMs) {
    RequireAvailable();
    devices_->NoteDiscoveryStarted(timeoutMs);
    reported_.clear();
    const int duration = devices_->DiscoveryDuration();
    discoveryTimer_.start(duration < 0 ? timeoutMs : duration);
    Post([this] {
        if (discoveryTimer_.isActive())
            ReportInRange();
    });
}

void SimulatedBackend::ReportInRange() {
    if (!devices_)
        return;
    for (SimulatedDevice* device : devices_->Devices()) {
        if (!device->InRange() || reported_.contains(device->Identifier()))
            continue;
        reported_.append(device->Identifier());
        emit DeviceFound({device->Identifier(), device->DeviceName(), device->Address()});
    }
}

void SimulatedBackend::StopDiscovery() {
    discoveryTimer_.stop();
    reported_.clear();
}

void SimulatedBackend::DiscoverServices(const QString& identifier) {
    RequireAvailable();
    if (connecting_.contains(identifier))
        return;
    connecting_.append(identifier);
    QTimer::singleShot(devices_->ConnectDelay(), this, [this, identifier] {
        if (!connecting_.removeAll(identifier))
            return; // dropped by DisconnectAll
        SimulatedDevice* device = devices_ ? devices_->Find(identifier) : nullptr;
        if (!device || !device->InRange() ||
            devices_->Availability() != BluetoothLEAvailability::Available) {
            emit ErrorOccurred(QStringLiteral("The device %1 does not answer").arg(identifier));
            emit ServicesDiscovered(identifier, {});
            return;
        }
        if (!connected_.contains(identifier))
            connected_.append(identifier);
        emit ServicesDiscovered(identifier, device->Services());
    });
}

SimulatedCharacteristic* SimulatedBackend::RequireConnected(const BluetoothLEGattPath& path) const {
    RequireAvailable();
    SimulatedDevice* device = devices_->Find(path.identifier);
    if (!device || !connected_.contains(path.identifier))
        throw BluetoothLEError(QStringLiteral("The device %1 is not connected; discover its "
                                              "services first")
                                   .arg(path.identifier));
    SimulatedCharacteristic* characteristic =
        device->CharacteristicAt(path.service, path.characteristic);
    if (!characteristic)
        throw BluetoothLEError(
            QStringLiteral("The device %1 has no such characteristic").arg(path.identifier));
    return characteristic;
}

void SimulatedBackend::Read(const BluetoothLEGattPath& path) {
    const QByteArray value = RequireConnected(path)->Value();
    Post([this, path, value] { emit ValueArrived(path, value, 0); });
}

void SimulatedBackend::Write(const BluetoothLEGattPath& path, const QByteArray& value,
                             BluetoothWriteMode) {
    SimulatedCharacteristic* characteristic = RequireConnected(path);
    if (characteristic->WritesFail())
        throw BluetoothLEError(
            QStringLiteral("The link to the device %1 is lost").arg(path.identifier));
    characteristic->RecordWrite(value);
    Post([this, path] { emit ValueWritten(path, 0); });
}

void SimulatedBackend::SetNotification(const BluetoothLEGattPath& path, bool enable) {
    RequireConnected(path);
    subscribed_.removeAll(path);
    if (enable)
        subscribed_.append(path);
}

void SimulatedBackend::DisconnectAll() {
    connecting_.clear();
    connected_.clear();
    subscribed_.clear();
}
