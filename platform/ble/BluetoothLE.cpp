/*
 * Turns a backend's signals into the component's object tree and events. A discovery collects
 * device objects in found_, made once per identifier and kept in devices_. Service reports are
 * reconciled into each device's services and characteristics. Read, write and subscription reports
 * come back as positional paths and are resolved to the current objects. Requests reach the
 * backend only after RequireEnabled and Locate have checked that the device belongs to this
 * component and the characteristic is in its current lists. Every event goes through Raise, so
 * nothing is emitted while switched off. devices_ and the owned_ stores are only appended to here,
 * so lists stop naming objects rather than deleting them.
 */
#include "platform/ble/BluetoothLE.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLEBackend.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/BluetoothUuid.h"

#include <algorithm>

namespace {

// Lines the reported entries up with the objects made for earlier reports: the n-th entry with a
// UUID gets the object of the n-th earlier one, so stored pointers keep naming the same thing.
template <class T, class Info, class Make>
QList<T*> Reconcile(std::vector<std::unique_ptr<T>>& owned, const QList<Info>& infos, Make make) {
    // Example: owned holds A and B, both with UUID X, and the report lists X, X, Y. The first X
    // takes A. The second skips A because result already holds it, and takes B. Y makes a new
    // object, so the result is A, B, new.
    QList<T*> result;
    for (const Info& info : infos) {
        // The same normalized form is passed to make, so later reports compare against the UUID
        // the new object was built from.
        const QString uuid = NormalizeUuid(info.uuid);
        T* match = nullptr;
        for (const auto& candidate : owned)
            if (candidate->UUID() == uuid && !result.contains(candidate.get())) {
                match = candidate.get();
                break;
            }
        if (!match) {
            // New objects go into owned, which is never trimmed here, so earlier objects left
            // unmatched stay alive but unlisted.
            owned.push_back(make(uuid));
            match = owned.back().get();
        }
        result.append(match);
    }
    return result;
}

// Falls back to the identifier when no name has been seen yet.
QString Describe(const BluetoothLEDevice* device) {
    return device->DeviceName().isEmpty() ? device->Identifier() : device->DeviceName();
}

} // namespace

// Each backend signal goes to its handler. The connections use this object as context, so Qt ends
// them with it.
BluetoothLE::BluetoothLE(std::unique_ptr<BluetoothLEBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    BluetoothLEBackend* b = backend_.get();
    connect(b, &BluetoothLEBackend::DeviceFound, this, &BluetoothLE::HandleDeviceFound);
    connect(b, &BluetoothLEBackend::DiscoveryFinished, this, [this] {
        // A DiscoveryFinished that arrives after CancelDiscovery or switching off finds
        // discovering_ false and is dropped, so the end event is raised at most once per scan.
        if (discovering_)
            FinishDiscovery();
    });
    connect(b, &BluetoothLEBackend::ServicesDiscovered, this, &BluetoothLE::HandleServices);
    connect(b, &BluetoothLEBackend::ServicesFailed, this, &BluetoothLE::HandleServicesFailed);
    connect(b, &BluetoothLEBackend::NotificationSet, this, &BluetoothLE::HandleNotificationSet);
    connect(b, &BluetoothLEBackend::ValueArrived, this, &BluetoothLE::HandleValue);
    connect(b, &BluetoothLEBackend::ValueWritten, this, &BluetoothLE::HandleWritten);
    connect(b, &BluetoothLEBackend::Disconnected, this, &BluetoothLE::HandleDisconnected);
    connect(b, &BluetoothLEBackend::DeviceLost, this, &BluetoothLE::HandleDeviceLost);
    connect(b, &BluetoothLEBackend::ErrorOccurred, this,
            [this](const QString& message) { Raise(&BluetoothLE::OnError, message); });
}

BluetoothLE::~BluetoothLE() {
    // The backend outlives the devices during destruction; nothing it says may reach them.
    QObject::disconnect(backend_.get(), nullptr, this, nullptr);
}

QString BluetoothLE::BackendName() const {
    return backend_->Name();
}

// Switching off stops the scan without FinishDiscovery, so discovered_ keeps the last finished
// result. Each device is marked unlinked at once instead of waiting for Disconnected, which
// arrives later and is silenced by then. Switching on only sets the flag.
void BluetoothLE::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    if (!enabled) {
        if (discovering_)
            backend_->StopDiscovery();
        discovering_ = false;
        found_.clear();
        backend_->DisconnectAll();
        for (const auto& device : devices_)
            ForgetLink(*device);
    }
    enabled_ = enabled;
}

void BluetoothLE::RequireEnabled() const {
    if (!enabled_)
        throw BluetoothLEError(QStringLiteral("The Bluetooth LE component is switched off"));
}

void BluetoothLE::DiscoverDevices(int timeoutMs) {
    RequireEnabled();
    // The checks run before the join test, so a bad time-out throws even while a discovery runs.
    if (timeoutMs <= 0)
        throw BluetoothLEError(
            QStringLiteral("A device discovery needs a time-out above 0 ms, not %1")
                .arg(timeoutMs));
    // Joining keeps the running scan's own time-out; this call's timeoutMs is ignored.
    if (discovering_)
        return;
    backend_->StartDiscovery(timeoutMs);
    // The flags change only after StartDiscovery returns, so a backend that throws leaves the
    // previous state untouched.
    discovering_ = true;
    found_.clear();
}

void BluetoothLE::CancelDiscovery() {
    // No enabled check is needed: switching off already clears discovering_, so this returns.
    if (!discovering_)
        return;
    backend_->StopDiscovery();
    FinishDiscovery();
}

void BluetoothLE::FinishDiscovery() {
    discovering_ = false;
    // exchange moves the collected devices into discovered_ and leaves found_ empty for the next
    // scan.
    discovered_ = std::exchange(found_, {});
    const QList<BluetoothLEDevice*> devices = discovered_; // a handler may start the next one
    Raise(&BluetoothLE::OnEndDiscoverDevices, devices);
}

void BluetoothLE::HandleDeviceFound(const BluetoothLEDeviceInfo& info) {
    // Reports outside a discovery, or without an identifier, are ignored.
    if (!discovering_ || info.identifier.isEmpty())
        return;
    // A device seen in any earlier discovery reuses its object, so pointers from older lists name
    // it again. Identifiers stay unique in devices_ because one is created only when Find fails.
    BluetoothLEDevice* device = Find(info.identifier);
    if (!device) {
        devices_.push_back(std::make_unique<BluetoothLEDevice>(this, info.identifier));
        device = devices_.back().get();
    }
    // Advertisements without the name are common; keep the name once known.
    if (!info.name.isEmpty())
        device->name_ = info.name;
    // Like the name, an address once known survives advertisements that lack it.
    if (!info.address.isEmpty())
        device->address_ = info.address;
    // found_ lists a device once, however often it advertises.
    if (!found_.contains(device))
        found_.append(device);
}

// Runs on switch-off, on a failed service discovery and on a disconnect.
void BluetoothLE::ForgetLink(BluetoothLEDevice& device) {
    // The service objects live on for pointers held elsewhere; the device no longer lists them.
    device.connected_ = false;
    device.services_.clear();
}

BluetoothLEDevice* BluetoothLE::Find(const QString& identifier) const {
    // Linear search over every device ever created, including ones the platform has let go of.
    for (const auto& device : devices_)
        if (device->Identifier() == identifier)
            return device.get();
    return nullptr;
}

// Resolves positions against the device's current lists. A path from before a rediscovery or
// disconnect yields nullptr or whatever now sits at those positions; negative or out-of-range
// indices give nullptr.
BluetoothGattCharacteristic* BluetoothLE::Find(const BluetoothLEGattPath& path) const {
    BluetoothLEDevice* device = Find(path.identifier);
    if (!device || path.service < 0 || path.service >= device->services_.size())
        return nullptr;
    const BluetoothGattService* service = device->services_[path.service];
    if (path.characteristic < 0 || path.characteristic >= service->characteristics_.size())
        return nullptr;
    return service->characteristics_[path.characteristic];
}

void BluetoothLE::DiscoverServices(BluetoothLEDevice* device) {
    RequireEnabled();
    // The component_ check rejects devices made by another BluetoothLE object. The outcome arrives
    // through HandleServices or HandleServicesFailed.
    if (!device || device->component_ != this)
        throw BluetoothLEError(QStringLiteral("The device was not found by this component"));
    backend_->DiscoverServices(device->Identifier());
}

void BluetoothLE::HandleServices(const QString& identifier,
                                 const QList<BluetoothLEServiceInfo>& services) {
    BluetoothLEDevice* device = Find(identifier);
    if (!device)
        return;
    // Reconcile reuses objects for matching UUIDs, so service and characteristic pointers from an
    // earlier discovery stay current when the device reports the same layout again.
    device->services_ = Reconcile(device->owned_, services, [device](const QString& uuid) {
        return std::make_unique<BluetoothGattService>(uuid, device);
    });
    // The indices line up because Reconcile returns one entry per reported service, in report
    // order.
    for (int i = 0; i < services.size(); ++i) {
        BluetoothGattService* service = device->services_[i];
        const auto& infos = services[i].characteristics;
        service->characteristics_ =
            Reconcile(service->owned_, infos, [service](const QString& uuid) {
                return std::make_unique<BluetoothGattCharacteristic>(uuid, BluetoothPropertyFlags{},
                                                                     service);
            });
        for (int j = 0; j < infos.size(); ++j) {
            // Properties and value are overwritten from each report, so a reused characteristic
            // loses a value that was set locally but not yet written.
            service->characteristics_[j]->properties_ = infos[j].properties;
            service->characteristics_[j]->value_ = infos[j].value;
        }
    }
    // A successful report counts as connected and clears the text of any earlier failure.
    device->connected_ = true;
    device->serviceError_.clear();
    // Passed as a copy because a handler that switches the component off clears services_ at once
    // through ForgetLink.
    const QList<BluetoothGattService*> list = device->services_;
    Raise(&BluetoothLE::OnEndDiscoverServices, device, list);
}

void BluetoothLE::HandleServicesFailed(const QString& identifier, const QString& message) {
    BluetoothLEDevice* device = Find(identifier);
    if (!device)
        return;
    // The reason is stored before either event, so handlers of both can read ServiceError().
    ForgetLink(*device);
    device->serviceError_ = message;
    Raise(&BluetoothLE::OnError, message);
    Raise(&BluetoothLE::OnEndDiscoverServices, device, QList<BluetoothGattService*>());
}

// Turns object pointers into the positional path the backend uses. ForgetLink empties the device's
// lists, so after a disconnect every request throws here until services are discovered again.
BluetoothLEGattPath BluetoothLE::Locate(BluetoothLEDevice* device,
                                        BluetoothGattCharacteristic* characteristic) const {
    RequireEnabled();
    if (!device || device->component_ != this)
        throw BluetoothLEError(QStringLiteral("The device was not found by this component"));
    if (!characteristic)
        throw BluetoothLEError(
            QStringLiteral("No characteristic given for %1").arg(Describe(device)));
    BluetoothGattService* service = characteristic->Service();
    // A service of another device, or one no longer listed, gives -1 and the same error as an
    // unlisted characteristic.
    const int s = service && service->Device() == device ? device->services_.indexOf(service) : -1;
    const int c = s < 0 ? -1 : service->characteristics_.indexOf(characteristic);
    if (c < 0)
        throw BluetoothLEError(
            QStringLiteral("%1 does not offer the characteristic %2; discover its "
                           "services first")
                .arg(Describe(device), characteristic->UUID()));
    return {device->Identifier(), s, c};
}

BluetoothWriteMode BluetoothLE::WriteModeOf(const BluetoothGattCharacteristic& characteristic) {
    const BluetoothPropertyFlags flags = characteristic.Properties();
    // The order sets the preference: when both Write and WriteNoResponse are set, the confirmed
    // mode wins.
    if (flags & BluetoothPropertyFlag::Write)
        return BluetoothWriteMode::WithResponse;
    if (flags & BluetoothPropertyFlag::WriteNoResponse)
        return BluetoothWriteMode::WithoutResponse;
    if (flags & BluetoothPropertyFlag::SignedWrite)
        return BluetoothWriteMode::Signed;
    throw BluetoothLEError(
        QStringLiteral("The characteristic %1 does not allow Write").arg(characteristic.UUID()));
}

int BluetoothLE::MaxWriteBytes(BluetoothWriteMode mode, int mtu) {
    // A confirmed write may be a long write of up to the attribute's 512 bytes; the others
    // travel in one packet: the ATT header takes 3 bytes, a signature 12 more.
    constexpr int maxAttributeBytes = 512;
    // An MTU below the default is raised to 23. Example: at 23, a write without response carries
    // 20 bytes and a signed one carries 8; at 247 they carry 244 and 232.
    mtu = std::max(mtu, kDefaultAttMtu);
    switch (mode) {
    case BluetoothWriteMode::WithResponse:
        return maxAttributeBytes;
    case BluetoothWriteMode::WithoutResponse:
        return mtu - 3;
    case BluetoothWriteMode::Signed:
        // break falls through to the final return, which also covers any value outside the enum.
        break;
    }
    return mtu - 15;
}

int BluetoothLE::Mtu(BluetoothLEDevice* device) const {
    // A null or foreign device gets the default without asking the backend.
    return device && device->component_ == this ? backend_->Mtu(device->Identifier())
                                                : kDefaultAttMtu;
}

int BluetoothLE::RequestLimitMs() const {
    return backend_->RequestLimitMs();
}

void BluetoothLE::Disconnect(BluetoothLEDevice* device) {
    // Does not throw: a null or foreign device is ignored, and no enabled check is made.
    if (device && device->component_ == this)
        backend_->Disconnect(device->Identifier());
}

void BluetoothLE::WriteCharacteristic(BluetoothLEDevice* device,
                                      BluetoothGattCharacteristic* characteristic) {
    // The checks run in order (ownership and position, write permission, then size), so nothing
    // reaches the backend when any of them fails.
    const BluetoothLEGattPath path = Locate(device, characteristic);
    const BluetoothWriteMode mode = WriteModeOf(*characteristic);
    const QByteArray value = characteristic->GetValue();
    const int limit = MaxWriteBytes(mode, Mtu(device));
    // Example: 30 bytes to a characteristic with only WriteNoResponse at MTU 23 exceed 20 and
    // throw; with Write set, the limit is 512.
    if (value.size() > limit)
        throw BluetoothLEError(
            QStringLiteral("The value has %1 bytes; one write to %2 carries at most %3")
                .arg(value.size())
                .arg(characteristic->UUID())
                .arg(limit));
    backend_->Write(path, value, mode);
}

void BluetoothLE::ReadCharacteristic(BluetoothLEDevice* device,
                                     BluetoothGattCharacteristic* characteristic) {
    const BluetoothLEGattPath path = Locate(device, characteristic);
    // Permission is checked after Locate, so an unlisted characteristic reports the discovery
    // error first.
    if (!(characteristic->Properties() & BluetoothPropertyFlag::Read))
        throw BluetoothLEError(QStringLiteral("The characteristic %1 does not allow Read")
                                   .arg(characteristic->UUID()));
    backend_->Read(path);
}

void BluetoothLE::SubscribeToCharacteristic(BluetoothLEDevice* device,
                                            BluetoothGattCharacteristic* characteristic) {
    SetNotification(device, characteristic, true);
}

void BluetoothLE::UnSubscribeToCharacteristic(BluetoothLEDevice* device,
                                              BluetoothGattCharacteristic* characteristic) {
    SetNotification(device, characteristic, false);
}

void BluetoothLE::SetNotification(BluetoothLEDevice* device,
                                  BluetoothGattCharacteristic* characteristic, bool enable) {
    const BluetoothLEGattPath path = Locate(device, characteristic);
    const BluetoothPropertyFlags flags = characteristic->Properties();
    // Only enabling checks the flags, and either Notify or Indicate is enough; disabling is passed
    // on for any listed characteristic.
    if (enable && !(flags & BluetoothPropertyFlag::Notify) &&
        !(flags & BluetoothPropertyFlag::Indicate))
        throw BluetoothLEError(QStringLiteral("The characteristic %1 does not allow Notify")
                                   .arg(characteristic->UUID()));
    backend_->SetNotification(path, enable);
}

void BluetoothLE::HandleValue(const BluetoothLEGattPath& path, const QByteArray& value,
                              int status) {
    BluetoothGattCharacteristic* characteristic = Find(path);
    // A path that no longer resolves after a disconnect or a rediscovery is dropped without an
    // event.
    if (!characteristic)
        return;
    // A failed status still raises the event but keeps the previous value, so handlers must check
    // status before reading it.
    if (status == int(BluetoothGattStatus::Success))
        characteristic->value_ = value;
    Raise(&BluetoothLE::OnCharacteristicRead, characteristic, status);
}

void BluetoothLE::HandleWritten(const BluetoothLEGattPath& path, int status) {
    // Reports whose path no longer resolves are dropped.
    if (BluetoothGattCharacteristic* characteristic = Find(path))
        Raise(&BluetoothLE::OnCharacteristicWrite, characteristic, status);
}

void BluetoothLE::HandleNotificationSet(const BluetoothLEGattPath& path, bool enabled, int status) {
    BluetoothGattCharacteristic* characteristic = Find(path);
    // Outcomes of unsubscribing raise nothing; only enabling is reported.
    if (characteristic && enabled)
        Raise(&BluetoothLE::OnSubscribed, characteristic, status);
}

void BluetoothLE::HandleDisconnected(const QString& identifier) {
    BluetoothLEDevice* device = Find(identifier);
    if (!device)
        return;
    // Runs whatever connected_ was. After a switch-off ForgetLink has already run, and Raise
    // silences the event.
    ForgetLink(*device);
    Raise(&BluetoothLE::OnDisconnect, device);
}

void BluetoothLE::HandleDeviceLost(const QString& identifier) {
    // The object stays alive for pointers held elsewhere; only the lists stop naming it.
    if (BluetoothLEDevice* device = Find(identifier)) {
        // Replaced with nullptr instead of removed, so positions in DiscoveredDevices stay put.
        // The object stays in devices_, so a later DeviceFound for the same identifier reuses it.
        std::replace(discovered_.begin(), discovered_.end(), device,
                     static_cast<BluetoothLEDevice*>(nullptr));
        found_.removeAll(device);
    }
}
