/*
 * Implements the backend on Qt Bluetooth. One discovery agent finds advertising devices, and each
 * device identifier gets a Link that holds its controller, its service objects in the controller's
 * order, and queues of pending reads, writes and notification switches. Requests name a
 * characteristic by a path of identifier, service index and characteristic index, and Qt's signals
 * are mapped back onto such paths. A service request connects if needed, then discovers the
 * services and each service's details under a single-shot limit. A controller error, a disconnect
 * or a time-out goes through DropController, which fails everything queued from the event loop.
 */
#include "platform/ble/QtBluetoothBackend.h"

#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/QtBluetoothMapping.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

// How long past its time-out a discovery may run before it is ended for the platform.
constexpr int DiscoveryGraceMs = 2000;
// The statuses the component reports, passed as plain int in the signals.
constexpr int kFailure = int(BluetoothGattStatus::Failure);
constexpr int kSuccess = int(BluetoothGattStatus::Success);

// Signed, the only mode not named in the switch, falls through to Qt's signed write.
QLowEnergyService::WriteMode QtWriteMode(BluetoothWriteMode mode) {
    switch (mode) {
    case BluetoothWriteMode::WithResponse:
        return QLowEnergyService::WriteWithResponse;
    case BluetoothWriteMode::WithoutResponse:
        return QLowEnergyService::WriteWithoutResponse;
    case BluetoothWriteMode::Signed:
        break;
    }
    return QLowEnergyService::WriteSigned;
}

} // namespace

// The state of one device, kept in links_ by identifier. It outlives a dropped controller, so a
// later request can make a new controller on the same link.
struct QtBluetoothBackend::Link {
    struct PendingWrite {
        BluetoothLEGattPath path;
        QByteArray bytes;
        QLowEnergyService::WriteMode mode;
    };
    struct PendingSubscription {
        BluetoothLEGattPath path;
        bool enable;
    };

    QBluetoothDeviceInfo info;
    QLowEnergyController* controller = nullptr; // child of the backend
    std::unique_ptr<QTimer> limit;              // of the service request under way
    bool connected = false;
    bool discovering = false;                 // a service request is under way
    std::vector<QLowEnergyService*> services; // children of the controller, in its order
    QList<QLowEnergyService*> pending;        // services whose details are still coming
    std::deque<PendingWrite> writes;          // the first is in flight while writeInFlight
    // Only a confirmed write sets writeInFlight, so at most one confirmed write is outstanding and
    // every write behind it waits.
    bool writeInFlight = false;
    // Reads not yet answered, oldest first; a read error goes to the oldest read on the same
    // service.
    std::deque<BluetoothLEGattPath> reads;
    std::deque<PendingSubscription> subscriptions; // descriptor writes not yet answered

    // Only an idle link may be pruned. Pending reads and switches need a connection, because
    // RequireConnected demands one and DropController clears them, so connected covers them.
    bool Idle() const { return !connected && !discovering && writes.empty(); }
    // The index of the service in the list, which is the service part of a path, or -1 for a
    // service not listed or no longer listed.
    int ServiceIndex(const QLowEnergyService* service) const {
        const auto it = std::find(services.begin(), services.end(), service);
        return it == services.end() ? -1 : int(it - services.begin());
    }
};

QtBluetoothBackend::QtBluetoothBackend(QObject* parent)
    : BluetoothLEBackend(parent), watchdog_(new QTimer(this)) {
    // The watchdog ends a discovery that the agent did not end itself, timeoutMs plus the grace
    // period after its start.
    watchdog_->setSingleShot(true);
    connect(watchdog_, &QTimer::timeout, this, [this] {
        // StopDiscovery clears discovering_ first, so a canceled signal from the stopped agent
        // finds nothing to end, and DiscoveryFinished goes out once.
        StopDiscovery();
        FinishDiscovery();
    });
}

QtBluetoothBackend::~QtBluetoothBackend() {
    // The controllers go with the backend; nothing they say on the way may reach it.
    for (auto& [identifier, link] : links_)
        if (link->controller)
            QObject::disconnect(link->controller, nullptr, this, nullptr);
    // The services are cut off too, since they signal this backend directly and not through their
    // controller.
    for (auto& [identifier, link] : links_)
        for (QLowEnergyService* service : link->services)
            QObject::disconnect(service, nullptr, this, nullptr);
}

void QtBluetoothBackend::MakeAgent() {
    // The agent is made on the first discovery and reused for every later one.
    if (agent_)
        return;
    agent_ = new QBluetoothDeviceDiscoveryAgent(this);
    using Agent = QBluetoothDeviceDiscoveryAgent;
    connect(agent_, &Agent::deviceDiscovered, this, &QtBluetoothBackend::HandleDeviceDiscovered);
    const auto finish = [this] {
        // Only the first end of a run reports; any later finished, canceled or error signal of the
        // same run finds discovering_ cleared.
        if (!discovering_)
            return;
        discovering_ = false;
        watchdog_->stop();
        FinishDiscovery();
    };
    connect(agent_, &Agent::finished, this, finish);
    connect(agent_, &Agent::canceled, this, finish);
    connect(agent_, &Agent::errorOccurred, this, [this, finish](Agent::Error error) {
        // An error raised inside start() is only recorded here; StartDiscovery turns it into an
        // exception rather than a signal.
        if (starting_) {
            startError_ = error;
            return;
        }
        if (!discovering_)
            return;
        // An error while the run is under way is reported as a signal and then ends the run like a
        // finish.
        emit ErrorOccurred(
            UnavailableText(AvailabilityFromAgentError(error), agent_->errorString()));
        finish();
    });
}

void QtBluetoothBackend::FinishDiscovery() {
    // Pruning runs before the signal, once for each run that ends.
    PruneUnseenLinks();
    emit DiscoveryFinished();
}

void QtBluetoothBackend::StartDiscovery(int timeoutMs) {
#if !defined(Q_OS_IOS) && !defined(Q_OS_ANDROID)
    // iOS has no local-device API and Android hides adapters without permission; there the agent
    // itself reports a missing, switched-off or forbidden radio.
    if (QBluetoothLocalDevice::allDevices().isEmpty())
        throw BluetoothLEError(UnavailableText(BluetoothLEAvailability::NoAdapter));
    QBluetoothLocalDevice local;
    // Only a valid adapter that reports itself powered off throws; an invalid local device is left
    // for the agent to judge.
    if (local.isValid() && local.hostMode() == QBluetoothLocalDevice::HostPoweredOff)
        throw BluetoothLEError(UnavailableText(BluetoothLEAvailability::SwitchedOff));
#endif
    MakeAgent();
    agent_->setLowEnergyDiscoveryTimeout(timeoutMs);
    // Errors found by start() itself are signalled inside it; they become the exception.
    starting_ = true;
    startError_ = QBluetoothDeviceDiscoveryAgent::NoError;
    agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    starting_ = false;
    // start() can leave the agent inactive without signalling an error; that still counts as a
    // failure, with the agent's own error code.
    if (startError_ == QBluetoothDeviceDiscoveryAgent::NoError && !agent_->isActive())
        startError_ = agent_->error();
    if (startError_ != QBluetoothDeviceDiscoveryAgent::NoError)
        throw BluetoothLEError(UnavailableText(
            AvailabilityFromAgentError(QBluetoothDeviceDiscoveryAgent::Error(startError_)),
            agent_->errorString()));
    // Set only after a start that succeeded, so devices reported while starting or after a stop
    // add no links.
    discovering_ = true;
    // seen_ holds this run's devices only, so a link from an earlier run survives pruning only
    // while it is busy.
    seen_.clear();
    // Some platforms have been known not to end a discovery; the component must not wait forever.
    watchdog_->start(timeoutMs + DiscoveryGraceMs);
}

void QtBluetoothBackend::StopDiscovery() {
    // Clearing discovering_ keeps the agent's end signals from calling FinishDiscovery; a caller
    // that wants DiscoveryFinished calls it itself, as the watchdog does.
    discovering_ = false;
    watchdog_->stop();
    if (agent_ && agent_->isActive())
        agent_->stop();
}

void QtBluetoothBackend::HandleDeviceDiscovered(const QBluetoothDeviceInfo& info) {
    // Devices that are not Low Energy are skipped.
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString id = DeviceIdentifier(info);
    if (id.isEmpty() || !discovering_)
        return;
    seen_.insert(id);
    // A device found again keeps its link and its controller; only the device info is refreshed.
    auto& link = links_[id];
    if (!link)
        link = std::make_unique<Link>();
    link->info = info;
    // The address goes out as an empty text where the platform gives a null address.
    emit DeviceFound(
        {id, info.name(), info.address().isNull() ? QString() : info.address().toString()});
}

// Every advertiser nearby gets a link when found; over a day of searches those of devices gone
// again would pile up. A device asked for later gets a fresh link from its identifier.
void QtBluetoothBackend::PruneUnseenLinks() {
    for (auto it = links_.begin(); it != links_.end();) {
        Link& link = *it->second;
        // A link stays if this run saw its device, or if it is connected, requesting services or
        // holding queued writes.
        if (seen_.contains(it->first) || !link.Idle()) {
            ++it;
            continue;
        }
        // The controller's signals are cut before its deferred deletion, so none of them reaches
        // the backend afterwards.
        if (link.controller) {
            QObject::disconnect(link.controller, nullptr, this, nullptr);
            link.controller->deleteLater();
        }
        it = links_.erase(it);
    }
}

QtBluetoothBackend::Link* QtBluetoothBackend::FindLink(const QString& identifier) const {
    const auto it = links_.find(identifier);
    return it == links_.end() ? nullptr : it->second.get();
}

QtBluetoothBackend::Link& QtBluetoothBackend::LinkFor(const QString& identifier) {
    if (Link* link = FindLink(identifier))
        return *link;
    // For an identifier no discovery listed, or one pruned since, the info is rebuilt from the
    // identifier; an invalid result throws.
    const QBluetoothDeviceInfo info = DeviceInfoFromIdentifier(identifier);
    if (!info.isValid())
        throw BluetoothLEError(
            QStringLiteral("The device %1 was not found by a discovery").arg(identifier));
    auto& link = links_[identifier];
    link = std::make_unique<Link>();
    link->info = info;
    return *link;
}

int QtBluetoothBackend::Mtu(const QString& identifier) const {
    const Link* l = FindLink(identifier);
    // Only a connected controller's MTU counts, and never below kDefaultAttMtu: a smaller reported
    // value yields kDefaultAttMtu.
    return l && l->controller && l->connected ? std::max(l->controller->mtu(), kDefaultAttMtu)
                                              : kDefaultAttMtu;
}

void QtBluetoothBackend::DiscoverServices(const QString& identifier) {
    Link& link = LinkFor(identifier);
    // A request already under way answers this one too, with one ServicesDiscovered or
    // ServicesFailed.
    if (link.discovering)
        return;
    link.discovering = true;
    if (!link.controller)
        MakeController(identifier, link);
    // The limit timer is made once for each link and kept across dropped controllers; on time-out
    // it drops the controller, which fails the request.
    if (!link.limit) {
        link.limit = std::make_unique<QTimer>();
        link.limit->setSingleShot(true);
        connect(link.limit.get(), &QTimer::timeout, this, [this, identifier] {
            DropController(identifier, QStringLiteral("The device %1 did not answer within %2 s")
                                           .arg(identifier)
                                           .arg(RequestLimitMs() / 1000));
        });
    }
    // This first run covers the connection; the connected handler restarts the timer for the
    // discovery.
    link.limit->start(RequestLimitMs());
    switch (link.controller->state()) {
    case QLowEnergyController::UnconnectedState:
        link.controller->connectToDevice();
        break;
    case QLowEnergyController::ConnectedState:
        link.controller->discoverServices();
        break;
    // The services are already known. The answer is posted, so it never comes inside this call: it
    // remakes the service objects if none are held, or reports them when no details are still
    // coming. Otherwise the detail discovery under way answers.
    case QLowEnergyController::DiscoveredState:
        Post([this, identifier] {
            Link* l = FindLink(identifier);
            if (l && l->services.empty())
                MakeServices(identifier, *l);
            else if (l && l->pending.isEmpty())
                FinishServices(identifier);
        });
        break;
    default:
        break; // connecting or discovering: its end serves this request too
    }
}

void QtBluetoothBackend::MakeController(const QString& identifier, Link& link) {
    // The controller is a child of the backend, so it goes with the backend if it is never
    // dropped.
    link.controller = QLowEnergyController::createCentral(link.info, this);
    QLowEnergyController* controller = link.controller;
    // A signal of a controller given up since acts on nothing.
    const auto current = [this, identifier, controller]() -> Link* {
        Link* l = FindLink(identifier);
        return l && l->controller == controller ? l : nullptr;
    };
    connect(controller, &QLowEnergyController::connected, this, [this, current] {
        if (Link* l = current()) {
            l->connected = true;
            // The discovery gets a limit of its own.
            if (l->discovering && l->limit)
                l->limit->start(RequestLimitMs());
            // Service discovery starts on every connect, whether or not a request is waiting.
            l->controller->discoverServices();
        }
    });
    connect(controller, &QLowEnergyController::discoveryFinished, this,
            [this, identifier, current] {
                // Each discovery end remakes the service objects and starts their detail
                // discovery.
                if (Link* l = current())
                    MakeServices(identifier, *l);
            });
    connect(controller, &QLowEnergyController::errorOccurred, this,
            [this, identifier, current](QLowEnergyController::Error) {
                // Every error a central gets leaves the link unusable.
                Link* l = current();
                if (!l)
                    return;
                DropController(identifier, QStringLiteral("The device %1 does not answer: %2")
                                               .arg(identifier, l->controller->errorString()));
            });
    connect(controller, &QLowEnergyController::disconnected, this, [this, identifier, current] {
        if (current())
            DropController(identifier,
                           QStringLiteral("The device %1 disconnected").arg(identifier));
    });
}

void QtBluetoothBackend::MakeServices(const QString& identifier, Link& link) {
    // The service objects of an earlier discovery are cut off and deleted first, so the indexes in
    // paths refer to the fresh list.
    for (QLowEnergyService* service : link.services) {
        QObject::disconnect(service, nullptr, this, nullptr);
        service->deleteLater();
    }
    link.services.clear();
    link.pending.clear();
    for (const QBluetoothUuid& uuid : link.controller->services()) {
        // Qt makes an object for the first instance of a UUID only.
        bool seen = false;
        // Only the first service object of a UUID is kept; a second service with the same UUID
        // gets no object and no index.
        for (QLowEnergyService* service : link.services)
            seen = seen || service->serviceUuid() == uuid;
        QLowEnergyService* service =
            seen ? nullptr : link.controller->createServiceObject(uuid, link.controller);
        if (!service)
            continue;
        link.services.push_back(service);
        link.pending.append(service);
        WatchService(identifier, service);
    }
    // A device with no services answers the request with an empty list at once.
    if (link.services.empty()) {
        FinishServices(identifier);
        return;
    }
    // Every service is pending before the first starts, so an early end cannot finish the list.
    const std::vector<QLowEnergyService*> services = link.services;
    for (QLowEnergyService* service : services)
        service->discoverDetails();
}

void QtBluetoothBackend::WatchService(const QString& identifier, QLowEnergyService* service) {
    // Only a fully discovered service counts as done; every other state change is ignored.
    connect(service, &QLowEnergyService::stateChanged, this,
            [this, identifier, service](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    ServiceDone(identifier, service);
            });
    connect(
        service, &QLowEnergyService::characteristicChanged, this,
        [this, identifier, service](const QLowEnergyCharacteristic& c, const QByteArray& value) {
            // A notification or indication answers no request, so no queue is touched.
            BluetoothLEGattPath path;
            if (PathOf(identifier, service, c, path))
                emit ValueArrived(path, value, kSuccess);
        });
    connect(
        service, &QLowEnergyService::characteristicRead, this,
        [this, identifier, service](const QLowEnergyCharacteristic& c, const QByteArray& value) {
            BluetoothLEGattPath path;
            if (!PathOf(identifier, service, c, path))
                return;
            if (Link* l = FindLink(identifier))
                std::erase(l->reads, path);
            emit ValueArrived(path, value, kSuccess);
        });
    connect(service, &QLowEnergyService::characteristicWritten, this, [this, identifier] {
        Link* l = FindLink(identifier);
        // The signal's arguments are not used: the front write, the only one in flight, is taken
        // as the one answered.
        if (!l || !l->writeInFlight || l->writes.empty())
            return;
        const BluetoothLEGattPath path = l->writes.front().path;
        l->writes.pop_front();
        l->writeInFlight = false;
        emit ValueWritten(path, kSuccess);
        PumpWrites(identifier);
    });
    connect(service, &QLowEnergyService::descriptorWritten, this,
            [this, identifier, service](const QLowEnergyDescriptor& descriptor) {
                Link* l = FindLink(identifier);
                const int s = l ? l->ServiceIndex(service) : -1;
                if (s < 0)
                    return;
                const QList<QLowEnergyCharacteristic> characteristics = service->characteristics();
                const auto it = std::find_if(
                    l->subscriptions.begin(), l->subscriptions.end(), [&](const auto& pending) {
                        return pending.path.service == s &&
                               characteristics.value(pending.path.characteristic)
                                       .clientCharacteristicConfiguration() == descriptor;
                    });
                if (it == l->subscriptions.end())
                    return;
                const Link::PendingSubscription done = *it;
                l->subscriptions.erase(it);
                emit NotificationSet(done.path, done.enable, kSuccess);
            });
    connect(service, &QLowEnergyService::errorOccurred, this,
            [this, identifier, service](QLowEnergyService::ServiceError error) {
                HandleServiceError(identifier, service, error);
            });
}

// Qt names the service of an error, not the request: each goes to the oldest request of its
// kind on that service, which Qt answers in order.
void QtBluetoothBackend::HandleServiceError(const QString& identifier, QLowEnergyService* service,
                                            int error) {
    Link* l = FindLink(identifier);
    const int s = l ? l->ServiceIndex(service) : -1;
    if (s < 0)
        return;
    // Fails the oldest pending switch on this service, if there is one, and reports whether it
    // did.
    const auto failSubscription = [&] {
        const auto it =
            std::find_if(l->subscriptions.begin(), l->subscriptions.end(),
                         [s](const auto& pending) { return pending.path.service == s; });
        if (it == l->subscriptions.end())
            return false;
        const Link::PendingSubscription failed = *it;
        l->subscriptions.erase(it);
        emit NotificationSet(failed.path, failed.enable, kFailure);
        return true;
    };
    // A write error belongs to the write in flight only when that write goes to this service.
    const bool writeHere =
        l->writeInFlight && !l->writes.empty() && l->writes.front().path.service == s;
    switch (error) {
    case QLowEnergyService::CharacteristicWriteError:
        if (writeHere)
            FailWrite(identifier);
        return;
    case QLowEnergyService::CharacteristicReadError: {
        // The oldest read on this service takes the failure.
        const auto it = std::find_if(l->reads.begin(), l->reads.end(),
                                     [s](const auto& p) { return p.service == s; });
        if (it == l->reads.end())
            return;
        const BluetoothLEGattPath path = *it;
        l->reads.erase(it);
        emit ValueArrived(path, {}, kFailure);
        return;
    }
    case QLowEnergyService::DescriptorWriteError:
        // A descriptor error with no switch pending is reported as a general error, naming the
        // service's UUID.
        if (!failSubscription())
            emit ErrorOccurred(QStringLiteral("Notifications of %1 could not be switched")
                                   .arg(UuidText(service->serviceUuid())));
        return;
    // A service that fails during detail discovery is listed with what was found. Otherwise the
    // failure goes to this service's write in flight, then to its oldest pending switch, and
    // failing both it becomes a general error.
    default:
        // The service is not usable (not ready, link trouble): what waits on it gets no answer.
        if (l->pending.contains(service))
            ServiceDone(identifier, service); // list it with what was found
        else if (writeHere)
            FailWrite(identifier);
        else if (!failSubscription())
            emit ErrorOccurred(
                QStringLiteral("The service %1 failed").arg(UuidText(service->serviceUuid())));
    }
}

void QtBluetoothBackend::ServiceDone(const QString& identifier, QLowEnergyService* service) {
    Link* l = FindLink(identifier);
    // removeAll returns how many it removed, so a service already done, or not listed, cannot
    // finish the list a second time.
    if (l && l->pending.removeAll(service) && l->pending.isEmpty())
        FinishServices(identifier);
}

void QtBluetoothBackend::FinishServices(const QString& identifier) {
    Link* l = FindLink(identifier);
    // Only a request under way is answered; a detail end that comes after a drop does nothing.
    if (!l || !l->discovering)
        return;
    l->discovering = false;
    // limit exists here, since discovering is set only by DiscoverServices, which makes the timer.
    l->limit->stop();
    QList<BluetoothLEServiceInfo> infos;
    // The order of the services, and of each service's characteristics, fixes the indexes of every
    // path used afterwards.
    for (QLowEnergyService* service : l->services) {
        BluetoothLEServiceInfo info{UuidText(service->serviceUuid()), {}};
        for (const QLowEnergyCharacteristic& c : service->characteristics())
            info.characteristics.append(
                {UuidText(c.uuid()), PropertiesFromQt(c.properties()), c.value()});
        infos.append(info);
    }
    emit ServicesDiscovered(identifier, infos);
}

void QtBluetoothBackend::DropController(const QString& identifier, const QString& message) {
    Link* l = FindLink(identifier);
    if (!l)
        return;
    // Disconnected is emitted later only for a link that was connected.
    const bool wasConnected = l->connected;
    l->connected = false;
    for (QLowEnergyService* service : l->services)
        QObject::disconnect(service, nullptr, this, nullptr);
    l->services.clear();
    l->pending.clear();
    if (QLowEnergyController* controller = std::exchange(l->controller, nullptr)) {
        QObject::disconnect(controller, nullptr, this, nullptr);
        // Only a controller that is not yet unconnected is asked to disconnect.
        if (controller->state() != QLowEnergyController::UnconnectedState)
            controller->disconnectFromDevice();
        controller->deleteLater(); // its services with it
    }
    // Reported from the event loop in this order, while the component still knows the paths:
    // what was waiting fails, then the disconnect, then the service request.
    const std::deque<Link::PendingWrite> writes = std::exchange(l->writes, {});
    const std::deque<BluetoothLEGattPath> reads = std::exchange(l->reads, {});
    const std::deque<Link::PendingSubscription> subscriptions = std::exchange(l->subscriptions, {});
    // writeInFlight is cleared with the queue, so PumpWrites starts afresh on a new connection.
    l->writeInFlight = false;
    const bool requesting = std::exchange(l->discovering, false);
    if (l->limit)
        l->limit->stop();
    // Copies are captured rather than the link, since the link may be pruned or remade before the
    // event loop runs this.
    Post([this, identifier, message, writes, reads, subscriptions, wasConnected, requesting] {
        for (const auto& write : writes)
            emit ValueWritten(write.path, kFailure);
        for (const auto& read : reads)
            emit ValueArrived(read, {}, kFailure);
        for (const auto& subscription : subscriptions)
            emit NotificationSet(subscription.path, subscription.enable, kFailure);
        if (wasConnected)
            emit Disconnected(identifier);
        if (requesting)
            emit ServicesFailed(identifier, message);
    });
}

bool QtBluetoothBackend::PathOf(const QString& identifier, QLowEnergyService* service,
                                const QLowEnergyCharacteristic& characteristic,
                                BluetoothLEGattPath& path) const {
    const Link* l = FindLink(identifier);
    if (!l)
        return false;
    const int s = l->ServiceIndex(service);
    // -1 for a characteristic not in the service's list.
    const int c = int(service->characteristics().indexOf(characteristic));
    if (s < 0 || c < 0)
        return false;
    path = {identifier, s, c};
    return true;
}

QtBluetoothBackend::Link&
QtBluetoothBackend::RequireConnected(const BluetoothLEGattPath& path) const {
    Link* l = FindLink(path.identifier);
    // A connection without services counts as not connected, as every path needs the service list.
    if (!l || !l->connected || l->services.empty())
        throw BluetoothLEError(QStringLiteral("The device %1 is not connected; discover its "
                                              "services first")
                                   .arg(path.identifier));
    // Both indexes are checked here, so Read, Write and SetNotification can index directly.
    if (path.service < 0 || path.service >= int(l->services.size()) || path.characteristic < 0 ||
        path.characteristic >= l->services[path.service]->characteristics().size())
        throw BluetoothLEError(
            QStringLiteral("The device %1 has no such characteristic").arg(path.identifier));
    return *l;
}

void QtBluetoothBackend::Read(const BluetoothLEGattPath& path) {
    Link& link = RequireConnected(path);
    QLowEnergyService* service = link.services[path.service];
    // Queued before the request, so that any answer or error finds it.
    link.reads.push_back(path);
    service->readCharacteristic(service->characteristics()[path.characteristic]);
}

void QtBluetoothBackend::Write(const BluetoothLEGattPath& path, const QByteArray& value,
                               BluetoothWriteMode mode) {
    Link& link = RequireConnected(path);
    // The write waits its turn. PumpWrites runs from the event loop, so ValueWritten never comes
    // inside Write.
    link.writes.push_back({path, value, QtWriteMode(mode)});
    Post([this, id = path.identifier] { PumpWrites(id); });
}

void QtBluetoothBackend::PumpWrites(const QString& identifier) {
    Link* l = FindLink(identifier);
    while (l && !l->writeInFlight && !l->writes.empty()) {
        const Link::PendingWrite write = l->writes.front();
        // The indexes are checked again, since the services may have changed since the write was
        // queued; an invalid characteristic fails that write only, and the pump goes on.
        QLowEnergyService* service = write.path.service < int(l->services.size())
                                         ? l->services[write.path.service]
                                         : nullptr;
        const QLowEnergyCharacteristic c =
            service ? service->characteristics().value(write.path.characteristic)
                    : QLowEnergyCharacteristic();
        if (!c.isValid()) {
            l->writes.pop_front();
            emit ValueWritten(write.path, kFailure);
            continue;
        }
        // Only a confirmed write answers (characteristicWritten); the others are done once
        // handed over, and Qt says nothing more of them.
        if (write.mode == QLowEnergyService::WriteWithResponse) {
            l->writeInFlight = true;
            service->writeCharacteristic(c, write.bytes, write.mode);
            return;
        }
        l->writes.pop_front();
        service->writeCharacteristic(c, write.bytes, write.mode);
        emit ValueWritten(write.path, kSuccess);
        // The link is looked up again after the emit, since a handler of ValueWritten may have
        // changed links_.
        l = FindLink(identifier);
    }
}

void QtBluetoothBackend::FailWrite(const QString& identifier) {
    Link* l = FindLink(identifier);
    if (!l || !l->writeInFlight || l->writes.empty())
        return;
    const BluetoothLEGattPath path = l->writes.front().path;
    l->writes.pop_front();
    l->writeInFlight = false;
    emit ValueWritten(path, kFailure);
    // The next write goes from the event loop, after the listeners have handled this failure.
    Post([this, identifier] { PumpWrites(identifier); });
}

void QtBluetoothBackend::SetNotification(const BluetoothLEGattPath& path, bool enable) {
    Link& link = RequireConnected(path);
    QLowEnergyService* service = link.services[path.service];
    const QLowEnergyCharacteristic c = service->characteristics()[path.characteristic];
    const QLowEnergyDescriptor cccd = c.clientCharacteristicConfiguration();
    if (!cccd.isValid())
        throw BluetoothLEError(QStringLiteral("The characteristic %1 has no notification switch")
                                   .arg(UuidText(c.uuid())));
    QByteArray value = QLowEnergyCharacteristic::CCCDDisable;
    // Enabling uses notification where the characteristic supports it, and indication otherwise.
    if (enable)
        value = c.properties().testFlag(QLowEnergyCharacteristic::Notify)
                    ? QLowEnergyCharacteristic::CCCDEnableNotification
                    : QLowEnergyCharacteristic::CCCDEnableIndication;
    // Queued before the descriptor write, so that its answer or error finds the pending entry.
    link.subscriptions.push_back({path, enable});
    service->writeDescriptor(cccd, value);
}

void QtBluetoothBackend::Disconnect(const QString& identifier) {
    // An unknown identifier is ignored; a known one fails its pending requests and its service
    // request as dropped.
    if (FindLink(identifier))
        DropController(identifier, QStringLiteral("The link to %1 was dropped").arg(identifier));
}

void QtBluetoothBackend::DisconnectAll() {
    // Every link is dropped, idle ones included; each drop posts its own reports, and an idle link
    // reports nothing.
    for (auto& [identifier, link] : links_)
        DropController(identifier, QStringLiteral("Bluetooth LE was switched off"));
}
