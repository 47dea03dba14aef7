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
#include <vector>

namespace {

// How long past its time-out a discovery may run before it is ended for the platform.
constexpr int DiscoveryGraceMs = 2000;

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

struct QtBluetoothBackend::Link {
    struct Chunk {
        BluetoothLEGattPath path;
        QByteArray bytes;
        QLowEnergyService::WriteMode mode;
        bool last; // the final piece of one value
    };

    QBluetoothDeviceInfo info;
    QLowEnergyController* controller = nullptr; // child of the backend
    bool connected = false;
    bool discovering = false;                 // a service request is under way
    std::vector<QLowEnergyService*> services; // children of the controller, in its order
    QList<QLowEnergyService*> pending;        // services whose details are still coming
    std::deque<Chunk> writes;
    bool writeInFlight = false;
    std::deque<BluetoothLEGattPath> reads;
};

QtBluetoothBackend::QtBluetoothBackend(QObject* parent)
    : BluetoothLEBackend(parent), watchdog_(new QTimer(this)) {
    watchdog_->setSingleShot(true);
    connect(watchdog_, &QTimer::timeout, this, [this] {
        StopDiscovery();
        emit DiscoveryFinished();
    });
}

QtBluetoothBackend::~QtBluetoothBackend() = default;

void QtBluetoothBackend::MakeAgent() {
    if (agent_)
        return;
    agent_ = new QBluetoothDeviceDiscoveryAgent(this);
    using Agent = QBluetoothDeviceDiscoveryAgent;
    connect(agent_, &Agent::deviceDiscovered, this, &QtBluetoothBackend::HandleDeviceDiscovered);
    const auto finish = [this] {
        if (!discovering_)
            return;
        discovering_ = false;
        watchdog_->stop();
        emit DiscoveryFinished();
    };
    connect(agent_, &Agent::finished, this, finish);
    connect(agent_, &Agent::canceled, this, finish);
    connect(agent_, &Agent::errorOccurred, this, [this, finish](Agent::Error error) {
        if (starting_) {
            startError_ = error;
            return;
        }
        if (!discovering_)
            return;
        emit ErrorOccurred(
            UnavailableText(AvailabilityFromAgentError(error), agent_->errorString()));
        finish();
    });
}

void QtBluetoothBackend::StartDiscovery(int timeoutMs) {
#if !defined(Q_OS_IOS) && !defined(Q_OS_ANDROID)
    // iOS has no local-device API and Android hides adapters without permission; there the agent
    // itself reports a missing, switched-off or forbidden radio.
    if (QBluetoothLocalDevice::allDevices().isEmpty())
        throw BluetoothLEError(UnavailableText(BluetoothLEAvailability::NoAdapter));
    QBluetoothLocalDevice local;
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
    if (startError_ == QBluetoothDeviceDiscoveryAgent::NoError && !agent_->isActive())
        startError_ = agent_->error();
    if (startError_ != QBluetoothDeviceDiscoveryAgent::NoError)
        throw BluetoothLEError(UnavailableText(
            AvailabilityFromAgentError(QBluetoothDeviceDiscoveryAgent::Error(startError_)),
            agent_->errorString()));
    discovering_ = true;
    // Some platforms have been known not to end a discovery; the component must not wait forever.
    watchdog_->start(timeoutMs + DiscoveryGraceMs);
}

void QtBluetoothBackend::StopDiscovery() {
    discovering_ = false;
    watchdog_->stop();
    if (agent_ && agent_->isActive())
        agent_->stop();
}

void QtBluetoothBackend::HandleDeviceDiscovered(const QBluetoothDeviceInfo& info) {
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString id = DeviceIdentifier(info);
    if (id.isEmpty())
        return;
    auto& link = links_[id];
    if (!link)
        link = std::make_unique<Link>();
    link->info = info;
    if (discovering_)
        emit DeviceFound(
            {id, info.name(), info.address().isNull() ? QString() : info.address().toString()});
}

QtBluetoothBackend::Link* QtBluetoothBackend::FindLink(const QString& identifier) const {
    const auto it = links_.find(identifier);
    return it == links_.end() ? nullptr : it->second.get();
}

void QtBluetoothBackend::DiscoverServices(const QString& identifier) {
    Link* link = FindLink(identifier);
    if (!link)
        throw BluetoothLEError(
            QStringLiteral("The device %1 was not found by a discovery").arg(identifier));
    if (link->discovering)
        return;
    link->discovering = true;
    if (!link->controller)
        MakeController(identifier, *link);
    switch (link->controller->state()) {
    case QLowEnergyController::UnconnectedState:
        link->controller->connectToDevice();
        break;
    case QLowEnergyController::ConnectedState:
        link->controller->discoverServices();
        break;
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
    link.controller = QLowEnergyController::createCentral(link.info, this);
    QLowEnergyController* controller = link.controller;
    connect(controller, &QLowEnergyController::connected, this, [this, identifier] {
        if (Link* l = FindLink(identifier)) {
            l->connected = true;
            l->controller->discoverServices();
        }
    });
    connect(controller, &QLowEnergyController::discoveryFinished, this, [this, identifier] {
        if (Link* l = FindLink(identifier))
            MakeServices(identifier, *l);
    });
    connect(controller, &QLowEnergyController::errorOccurred, this,
            [this, identifier](QLowEnergyController::Error) {
                Link* l = FindLink(identifier);
                if (!l)
                    return;
                const QString message = QStringLiteral("The device %1 does not answer: %2")
                                            .arg(identifier, l->controller->errorString());
                if (l->discovering)
                    FailServices(identifier, message);
                else
                    emit ErrorOccurred(message);
            });
    connect(controller, &QLowEnergyController::disconnected, this, [this, identifier] {
        Link* l = FindLink(identifier);
        if (!l)
            return;
        const bool wasConnected = l->connected;
        DropConnection(*l);
        if (l->discovering)
            FailServices(identifier, QStringLiteral("The device %1 disconnected").arg(identifier));
        if (wasConnected)
            emit Disconnected(identifier);
    });
}

void QtBluetoothBackend::MakeServices(const QString& identifier, Link& link) {
    for (QLowEnergyService* service : link.services)
        service->deleteLater();
    link.services.clear();
    link.pending.clear();
    for (const QBluetoothUuid& uuid : link.controller->services()) {
        // Qt makes an object for the first instance of a UUID only.
        bool seen = false;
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
    connect(service, &QLowEnergyService::stateChanged, this,
            [this, identifier, service](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    ServiceDone(identifier, service);
            });
    connect(
        service, &QLowEnergyService::characteristicChanged, this,
        [this, identifier, service](const QLowEnergyCharacteristic& c, const QByteArray& value) {
            BluetoothLEGattPath path;
            if (PathOf(identifier, service, c, path))
                emit ValueArrived(path, value, int(BluetoothGattStatus::Success));
        });
    connect(
        service, &QLowEnergyService::characteristicRead, this,
        [this, identifier, service](const QLowEnergyCharacteristic& c, const QByteArray& value) {
            BluetoothLEGattPath path;
            if (!PathOf(identifier, service, c, path))
                return;
            if (Link* l = FindLink(identifier))
                std::erase(l->reads, path);
            emit ValueArrived(path, value, int(BluetoothGattStatus::Success));
        });
    connect(service, &QLowEnergyService::characteristicWritten, this, [this, identifier] {
        Link* l = FindLink(identifier);
        if (!l || !l->writeInFlight || l->writes.empty())
            return;
        const Link::Chunk chunk = l->writes.front();
        l->writes.pop_front();
        l->writeInFlight = false;
        if (chunk.last)
            emit ValueWritten(chunk.path, int(BluetoothGattStatus::Success));
        PumpWrites(identifier);
    });
    connect(service, &QLowEnergyService::errorOccurred, this,
            [this, identifier, service](QLowEnergyService::ServiceError error) {
                Link* l = FindLink(identifier);
                if (!l)
                    return;
                const QString uuid = UuidText(service->serviceUuid());
                switch (error) {
                case QLowEnergyService::CharacteristicWriteError:
                    FailWrite(identifier);
                    return;
                case QLowEnergyService::CharacteristicReadError: {
                    // Qt does not say which read failed; they are answered in order.
                    const int s = int(std::find(l->services.begin(), l->services.end(), service) -
                                      l->services.begin());
                    const auto it = std::find_if(l->reads.begin(), l->reads.end(),
                                                 [s](const auto& p) { return p.service == s; });
                    if (it == l->reads.end())
                        return;
                    const BluetoothLEGattPath path = *it;
                    l->reads.erase(it);
                    emit ValueArrived(path, {}, int(BluetoothGattStatus::Failure));
                    return;
                }
                case QLowEnergyService::DescriptorWriteError:
                    emit ErrorOccurred(
                        QStringLiteral("Notifications of %1 could not be switched").arg(uuid));
                    return;
                default:
                    if (l->pending.contains(service))
                        ServiceDone(identifier, service); // list it with what was found
                    else
                        emit ErrorOccurred(QStringLiteral("The service %1 failed").arg(uuid));
                }
            });
}

void QtBluetoothBackend::ServiceDone(const QString& identifier, QLowEnergyService* service) {
    Link* l = FindLink(identifier);
    if (l && l->pending.removeAll(service) && l->pending.isEmpty())
        FinishServices(identifier);
}

void QtBluetoothBackend::FinishServices(const QString& identifier) {
    Link* l = FindLink(identifier);
    if (!l || !l->discovering)
        return;
    l->discovering = false;
    QList<BluetoothLEServiceInfo> infos;
    for (QLowEnergyService* service : l->services) {
        BluetoothLEServiceInfo info{UuidText(service->serviceUuid()), {}};
        for (const QLowEnergyCharacteristic& c : service->characteristics())
            info.characteristics.append(
                {UuidText(c.uuid()), PropertiesFromQt(c.properties()), c.value()});
        infos.append(info);
    }
    emit ServicesDiscovered(identifier, infos);
}

void QtBluetoothBackend::FailServices(const QString& identifier, const QString& message) {
    Link* l = FindLink(identifier);
    if (!l || !l->discovering)
        return;
    l->discovering = false;
    emit ErrorOccurred(message);
    emit ServicesDiscovered(identifier, {});
}

void QtBluetoothBackend::DropConnection(Link& link) {
    link.connected = false;
    for (QLowEnergyService* service : link.services)
        service->deleteLater();
    link.services.clear();
    link.pending.clear();
    link.writes.clear();
    link.writeInFlight = false;
    link.reads.clear();
}

bool QtBluetoothBackend::PathOf(const QString& identifier, QLowEnergyService* service,
                                const QLowEnergyCharacteristic& characteristic,
                                BluetoothLEGattPath& path) const {
    const Link* l = FindLink(identifier);
    if (!l)
        return false;
    const auto it = std::find(l->services.begin(), l->services.end(), service);
    const int c = int(service->characteristics().indexOf(characteristic));
    if (it == l->services.end() || c < 0)
        return false;
    path = {identifier, int(it - l->services.begin()), c};
    return true;
}

QtBluetoothBackend::Link&
QtBluetoothBackend::RequireConnected(const BluetoothLEGattPath& path) const {
    Link* l = FindLink(path.identifier);
    if (!l || !l->connected || l->services.empty())
        throw BluetoothLEError(QStringLiteral("The device %1 is not connected; discover its "
                                              "services first")
                                   .arg(path.identifier));
    if (path.service < 0 || path.service >= int(l->services.size()) || path.characteristic < 0 ||
        path.characteristic >= l->services[path.service]->characteristics().size())
        throw BluetoothLEError(
            QStringLiteral("The device %1 has no such characteristic").arg(path.identifier));
    return *l;
}

void QtBluetoothBackend::Read(const BluetoothLEGattPath& path) {
    Link& link = RequireConnected(path);
    QLowEnergyService* service = link.services[path.service];
    link.reads.push_back(path);
    service->readCharacteristic(service->characteristics()[path.characteristic]);
}

void QtBluetoothBackend::Write(const BluetoothLEGattPath& path, const QByteArray& value,
                               BluetoothWriteMode mode) {
    Link& link = RequireConnected(path);
    const QList<QByteArray> chunks = SplitIntoChunks(value, ChunkSize(link.controller->mtu()));
    for (int i = 0; i < chunks.size(); ++i)
        link.writes.push_back({path, chunks[i], QtWriteMode(mode), i == chunks.size() - 1});
    Post([this, id = path.identifier] { PumpWrites(id); });
}

void QtBluetoothBackend::PumpWrites(const QString& identifier) {
    Link* l = FindLink(identifier);
    while (l && !l->writeInFlight && !l->writes.empty()) {
        const Link::Chunk chunk = l->writes.front();
        QLowEnergyService* service = chunk.path.service < int(l->services.size())
                                         ? l->services[chunk.path.service]
                                         : nullptr;
        const QLowEnergyCharacteristic c =
            service ? service->characteristics().value(chunk.path.characteristic)
                    : QLowEnergyCharacteristic();
        if (!c.isValid()) {
            l->writeInFlight = true; // lets FailWrite drop the rest of this value
            FailWrite(identifier);
            continue;
        }
        // Only a confirmed write answers; the next piece waits for it so they arrive in order.
        if (chunk.mode == QLowEnergyService::WriteWithResponse) {
            l->writeInFlight = true;
            service->writeCharacteristic(c, chunk.bytes, chunk.mode);
            return;
        }
        l->writes.pop_front();
        service->writeCharacteristic(c, chunk.bytes, chunk.mode);
        if (chunk.last)
            emit ValueWritten(chunk.path, int(BluetoothGattStatus::Success));
    }
}

void QtBluetoothBackend::FailWrite(const QString& identifier) {
    Link* l = FindLink(identifier);
    if (!l || !l->writeInFlight)
        return;
    l->writeInFlight = false;
    BluetoothLEGattPath path;
    bool last = false;
    while (!last && !l->writes.empty()) {
        path = l->writes.front().path;
        last = l->writes.front().last;
        l->writes.pop_front();
    }
    emit ValueWritten(path, int(BluetoothGattStatus::Failure));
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
    if (enable)
        value = c.properties().testFlag(QLowEnergyCharacteristic::Notify)
                    ? QLowEnergyCharacteristic::CCCDEnableNotification
                    : QLowEnergyCharacteristic::CCCDEnableIndication;
    service->writeDescriptor(cccd, value);
}

void QtBluetoothBackend::DisconnectAll() {
    for (auto& [identifier, link] : links_) {
        link->discovering = false;
        DropConnection(*link);
        if (link->controller && link->controller->state() != QLowEnergyController::UnconnectedState)
            link->controller->disconnectFromDevice();
    }
}
