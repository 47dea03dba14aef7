/*
 * Simulates a radio over SimulatedDevices, keeping one Link per identifier. Answers are never
 * given inside the call: Later posts them or runs them on a single-shot timer, and skips them if
 * the link's generation changed meanwhile, so replies meant for an older connection are dropped.
 * DiscoverServices connects and then answers the services under a request timer; Write queues per
 * link and DeliverWrite and NextWrite send one write at a time. DropLink is the shared teardown:
 * it bumps the generation, fails the queued writes, reports Disconnected and ends the request.
 * Watch turns device signals into link drops, losses and notifications.
 */
#include "platform/ble/SimulatedBackend.h"

#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/SimulatedDevices.h"

namespace {
// Statuses as int, the type the signals carry.
constexpr int kFailure = int(BluetoothGattStatus::Failure);
constexpr int kSuccess = int(BluetoothGattStatus::Success);
} // namespace

SimulatedBackend::SimulatedBackend(SimulatedDevices* devices, QObject* parent)
    : BluetoothLEBackend(parent), devices_(devices) {
    // When the timer fires, devices in range but not yet reported are reported, then the discovery
    // ends.
    discoveryTimer_.setSingleShot(true);
    connect(&discoveryTimer_, &QTimer::timeout, this, [this] {
        ReportInRange();
        emit DiscoveryFinished();
    });
    // With the devices gone nothing is watched; later calls throw through RequireAvailable.
    if (!devices_)
        return;
    for (SimulatedDevice* device : devices_->Devices())
        Watch(device);
    // Devices added later are watched as well.
    connect(devices_, &SimulatedDevices::DeviceAdded, this, &SimulatedBackend::Watch);
}

SimulatedBackend::~SimulatedBackend() = default;

void SimulatedBackend::Watch(SimulatedDevice* device) {
    const QString id = device->Identifier();
    // A device disconnect matters only to a link that is connected or has a request running;
    // DropLink then reports Disconnected only if it was connected.
    connect(device, &SimulatedDevice::Disconnected, this, [this, id] {
        const auto it = links_.find(id);
        if (it != links_.end() && (it->second.connected || it->second.request))
            DropLink(id, QStringLiteral("The device %1 disconnected").arg(id));
    });
    // Dropped becomes DeviceLost whatever the link's state.
    connect(device, &SimulatedDevice::Dropped, this,
            [this, id] { Post([this, id] { emit DeviceLost(id); }); });
    // One connection per characteristic, each capturing its index path, so a notification arrives
    // as its service and characteristic indexes.
    for (int s = 0; s < device->ServiceCount(); ++s)
        for (int c = 0; c < device->CharacteristicCount(s); ++c) {
            const BluetoothLEGattPath path{id, s, c};
            connect(
                device->CharacteristicAt(s, c), &SimulatedCharacteristic::Notified, this,
                [this, path](const QByteArray& value, int status) {
                    const auto it = links_.find(path.identifier);
                    // A notification is passed on only while the link is connected and that path
                    // is subscribed.
                    if (it == links_.end() || !it->second.connected ||
                        !it->second.subscribed.contains(path))
                        return;
                    Post([this, path, value, status] { emit ValueArrived(path, value, status); });
                });
        }
}

void SimulatedBackend::RequireAvailable() const {
    // The devices are held through a QPointer, so once they are destroyed this reads as no
    // adapter.
    if (!devices_)
        throw BluetoothLEError(UnavailableText(BluetoothLEAvailability::NoAdapter));
    if (devices_->Availability() != BluetoothLEAvailability::Available)
        throw BluetoothLEError(UnavailableText(devices_->Availability()));
}

void SimulatedBackend::StartDiscovery(int timeoutMs) {
    RequireAvailable();
    devices_->NoteDiscoveryStarted(timeoutMs);
    // Cleared so a new discovery reports each in-range device again.
    reported_.clear();
    const int duration = devices_->DiscoveryDuration();
    // A negative duration leaves the length to the caller, e.g. DiscoveryDuration -1 with
    // timeoutMs 5000 runs 5000 ms.
    discoveryTimer_.start(duration < 0 ? timeoutMs : duration);
    // Devices in range are reported on the next turn rather than at the end; skipped if the
    // discovery was stopped first.
    Post([this] {
        if (discoveryTimer_.isActive())
            ReportInRange();
    });
}

void SimulatedBackend::ReportInRange() {
    if (!devices_)
        return;
    for (SimulatedDevice* device : devices_->Devices()) {
        // Each device is reported at most once per discovery; one that comes into range later is
        // picked up when the timer fires.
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

SimulatedBackend::Link& SimulatedBackend::LinkOf(const QString& identifier) {
    // Creates a default link on first use: unconnected, no request, generation 0.
    return links_[identifier];
}

SimulatedDevice* SimulatedBackend::Reachable(const QString& identifier) const {
    if (!devices_ || devices_->Availability() != BluetoothLEAvailability::Available)
        return nullptr;
    SimulatedDevice* device = devices_->Find(identifier);
    return device && device->InRange() ? device : nullptr;
}

template <class Fn> void SimulatedBackend::Later(const QString& identifier, int ms, Fn fn) {
    // The generation is taken now; if the link is dropped before fn runs, e.g. scheduled at 2 and
    // dropped to 3, fn is skipped.
    const int generation = LinkOf(identifier).generation;
    auto run = [this, identifier, generation, fn] {
        const auto it = links_.find(identifier);
        if (it != links_.end() && it->second.generation == generation)
            fn();
    };
    // A delay of 0 or less runs on the next event loop turn.
    if (ms > 0)
        QTimer::singleShot(ms, this, run);
    else
        Post(run);
}

int SimulatedBackend::Mtu(const QString& identifier) const {
    const auto it = links_.find(identifier);
    SimulatedDevice* device = devices_ ? devices_->Find(identifier) : nullptr;
    // The device's MTU counts only while connected; otherwise the default ATT MTU.
    return device && it != links_.end() && it->second.connected ? device->Mtu() : kDefaultAttMtu;
}

int SimulatedBackend::RequestLimitMs() const {
    return devices_ ? devices_->RequestLimitMs() : kBluetoothRequestLimitMs;
}

void SimulatedBackend::DiscoverServices(const QString& identifier) {
    RequireAvailable();
    Link& link = LinkOf(identifier);
    // A second request while one runs is ignored; the running one answers for both.
    if (link.request)
        return;
    link.request = std::make_unique<QTimer>();
    link.request->setSingleShot(true);
    // On expiry the whole link is dropped; the seconds shown are the limit divided by 1000, e.g.
    // 10000 ms shows as 10.
    connect(link.request.get(), &QTimer::timeout, this, [this, identifier] {
        DropLink(identifier, QStringLiteral("The device %1 did not answer within %2 s")
                                 .arg(identifier)
                                 .arg(RequestLimitMs() / 1000.0));
    });
    link.request->start(RequestLimitMs());
    // Already connected: services are answered on the next turn; otherwise the connection takes
    // ConnectDelay first.
    if (link.connected)
        Later(identifier, 0, [this, identifier] { AnswerServices(identifier); });
    else
        Later(identifier, devices_->ConnectDelay(), [this, identifier] { Connected(identifier); });
}

void SimulatedBackend::Connected(const QString& identifier) {
    SimulatedDevice* device = Reachable(identifier);
    // The link never connected here, so only ServicesFailed is reported, without Disconnected.
    if (!device) {
        EndRequest(identifier, QStringLiteral("The device %1 does not answer").arg(identifier));
        return;
    }
    // The request timer is left running and ends the request through DropLink.
    if (device->TakeUnansweredConnection())
        return; // the limit ends it
    if (device->TakeConnectionFailure()) {
        EndRequest(identifier, QStringLiteral("The connection to %1 failed").arg(identifier));
        return;
    }
    Link& link = LinkOf(identifier);
    link.connected = true;
    // Restarted so connecting and discovering each get the full limit.
    if (link.request)
        link.request->start(RequestLimitMs()); // the discovery gets a limit of its own
    Later(identifier, 0, [this, identifier] { AnswerServices(identifier); });
}

void SimulatedBackend::AnswerServices(const QString& identifier) {
    SimulatedDevice* device = Reachable(identifier);
    if (!device) {
        DropLink(identifier, QStringLiteral("The device %1 does not answer").arg(identifier));
        return;
    }
    if (device->TakeUnansweredDiscovery())
        return; // the limit ends it
    // The timer is removed before reporting, so it cannot fire later, and the next
    // DiscoverServices starts a new request.
    LinkOf(identifier).request.reset();
    const QList<BluetoothLEServiceInfo> services = device->Services();
    Post([this, identifier, services] { emit ServicesDiscovered(identifier, services); });
}

void SimulatedBackend::EndRequest(const QString& identifier, const QString& failure) {
    Link& link = LinkOf(identifier);
    // Nothing to end means no ServicesFailed, so a drop without a request reports none.
    if (!link.request)
        return;
    link.request.reset();
    Post([this, identifier, failure] { emit ServicesFailed(identifier, failure); });
}

void SimulatedBackend::DropLink(const QString& identifier, const QString& requestFailure) {
    Link& link = LinkOf(identifier);
    const bool wasConnected = link.connected;
    // Bumped first so every answer already scheduled for this connection is skipped.
    ++link.generation;
    link.connected = false;
    link.writing = false;
    link.subscribed.clear();
    // Failed before the disconnect is told, while the component still knows the paths.
    for (const PendingWrite& write : link.writes)
        Post([this, path = write.path] { emit ValueWritten(path, kFailure); });
    link.writes.clear();
    if (wasConnected)
        Post([this, identifier] { emit Disconnected(identifier); });
    // Last, so the order seen is failed writes, then Disconnected, then ServicesFailed.
    EndRequest(identifier, requestFailure);
}

SimulatedCharacteristic* SimulatedBackend::RequireConnected(const BluetoothLEGattPath& path) const {
    RequireAvailable();
    SimulatedDevice* device = devices_->Find(path.identifier);
    const auto it = links_.find(path.identifier);
    // Both the device and a connected link are needed; a link that exists but never connected
    // throws too.
    if (!device || it == links_.end() || !it->second.connected)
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
    SimulatedCharacteristic* characteristic = RequireConnected(path);
    // Answered after WriteDelay with the value the characteristic holds then, and only if the
    // connection is still the same.
    Later(path.identifier, devices_->WriteDelay(), [this, path, characteristic] {
        emit ValueArrived(path, characteristic->Value(), kSuccess);
    });
}

void SimulatedBackend::Write(const BluetoothLEGattPath& path, const QByteArray& value,
                             BluetoothWriteMode) {
    RequireConnected(path);
    Link& link = LinkOf(path.identifier);
    link.writes.push_back({path, value});
    // One delivery chain per link; a write made while one is in flight just joins the queue.
    if (!link.writing) {
        link.writing = true;
        Later(path.identifier, devices_->WriteDelay(),
              [this, id = path.identifier] { DeliverWrite(id); });
    }
}

void SimulatedBackend::DeliverWrite(const QString& identifier) {
    Link& link = LinkOf(identifier);
    if (link.writes.empty()) {
        link.writing = false;
        return;
    }
    // Copied, since DropLink can clear the queue during RecordWrite.
    const PendingWrite write = link.writes.front();
    SimulatedDevice* device = Reachable(identifier);
    SimulatedCharacteristic* characteristic =
        device ? device->CharacteristicAt(write.path.service, write.path.characteristic) : nullptr;
    // An unreachable device or a missing characteristic drops the whole link, failing this and
    // every queued write.
    if (!characteristic) {
        DropLink(identifier, QStringLiteral("The device %1 does not answer").arg(identifier));
        return;
    }
    // The write stays at the front and writing stays set, so later writes queue behind it until
    // the link is dropped.
    if (characteristic->WritesUnanswered())
        return; // stays in flight until the link goes
    if (characteristic->WritesFail()) {
        link.writes.pop_front();
        Post([this, path = write.path] { emit ValueWritten(path, kFailure); });
        NextWrite(identifier);
        return;
    }
    // RecordWrite emits Written, which can make the device disconnect at once (a label count
    // reached) and run DropLink, which has already failed this write.
    const int generation = link.generation;
    characteristic->RecordWrite(write.value);
    if (LinkOf(identifier).generation != generation)
        return; // receiving it cost the device its link, which failed it
    link.writes.pop_front();
    Post([this, path = write.path] { emit ValueWritten(path, kSuccess); });
    NextWrite(identifier);
}

void SimulatedBackend::NextWrite(const QString& identifier) {
    Link& link = LinkOf(identifier);
    // Clearing writing lets the next Write start a new chain.
    if (link.writes.empty()) {
        link.writing = false;
        return;
    }
    Later(identifier, devices_->WriteDelay(), [this, identifier] { DeliverWrite(identifier); });
}

void SimulatedBackend::SetNotification(const BluetoothLEGattPath& path, bool enable) {
    RequireConnected(path);
    Later(path.identifier, devices_->WriteDelay(), [this, path, enable] {
        SimulatedDevice* device = devices_ ? devices_->Find(path.identifier) : nullptr;
        // Only an enable can be refused, and each refusal uses up one from the device's count.
        if (enable && device && device->TakeRefusedSubscription()) {
            emit NotificationSet(path, enable, kFailure);
            return;
        }
        Link& link = LinkOf(path.identifier);
        // Removed then added back, so a path is held at most once.
        link.subscribed.removeAll(path);
        if (enable)
            link.subscribed.append(path);
        emit NotificationSet(path, enable, kSuccess);
    });
}

void SimulatedBackend::Disconnect(const QString& identifier) {
    const auto it = links_.find(identifier);
    // Unknown identifiers are ignored, and no link is created for them.
    if (it != links_.end())
        DropLink(identifier, QStringLiteral("The link to %1 was dropped").arg(identifier));
}

// Bumping each generation also skips every answer already scheduled.
void SimulatedBackend::DisconnectAll() {
    // The component is switched off and hears nothing more: no reports.
    for (auto& [identifier, link] : links_) {
        ++link.generation;
        link.connected = false;
        link.writing = false;
        link.request.reset();
        link.writes.clear();
        link.subscribed.clear();
    }
}
