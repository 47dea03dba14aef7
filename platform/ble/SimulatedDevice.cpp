/*
 * Builds a simulated device's services and characteristics from its description and keeps what
 * components do to them. Characteristics are children of the device, with UUIDs normalized so
 * lookups match in any form. Writes are recorded and emitted as Written, which the device counts
 * for CPCL label ends to simulate a printer losing its link. Disconnect resets that count and
 * emits Disconnected for the backends watching the device.
 */
#include "platform/ble/SimulatedDevice.h"

#include "platform/ble/BluetoothUuid.h"

#include <algorithm>

SimulatedCharacteristic::SimulatedCharacteristic(const BluetoothLECharacteristicInfo& info,
                                                 QObject* parent)
    : QObject(parent), uuid_(NormalizeUuid(info.uuid)), properties_(info.properties),
      value_(info.value) {}

// The writes joined in the order they came.
QByteArray SimulatedCharacteristic::WrittenBytes() const {
    QByteArray bytes;
    for (const QByteArray& write : writes_)
        bytes += write;
    return bytes;
}

void SimulatedCharacteristic::Notify(const QString& text) {
    NotifyValue(text.toUtf8());
}

void SimulatedCharacteristic::NotifyValue(const QByteArray& value, int status) {
    // Stored before the signal, so a read after the notification sees the new value.
    value_ = value;
    emit Notified(value, status);
}

// Emitting Written last matters: CountLabels may disconnect the device during it.
void SimulatedCharacteristic::RecordWrite(const QByteArray& value) {
    value_ = value;
    writes_.append(value);
    emit Written(value);
}

SimulatedDevice::SimulatedDevice(const SimulatedDeviceDescription& description, QObject* parent)
    : QObject(parent), identifier_(description.identifier), name_(description.name),
      address_(description.address) {
    for (const BluetoothLEServiceInfo& info : description.services) {
        Service service{NormalizeUuid(info.uuid), {}};
        for (const BluetoothLECharacteristicInfo& characteristic : info.characteristics)
            service.characteristics.push_back(new SimulatedCharacteristic(characteristic, this));
        services_.push_back(std::move(service));
    }
    // Every characteristic feeds one counter, so label ends written to any of them count together.
    for (const Service& service : services_)
        for (SimulatedCharacteristic* characteristic : service.characteristics)
            connect(characteristic, &SimulatedCharacteristic::Written, this,
                    &SimulatedDevice::CountLabels);
}

void SimulatedDevice::SetDropAfterLabels(int labels) {
    // A negative count is taken as 0, never; the count restarts.
    dropAfterLabels_ = std::max(labels, 0);
    labelsReceived_ = 0;
}

void SimulatedDevice::CountLabels(const QByteArray& bytes) {
    static const QByteArray labelEnd = QByteArrayLiteral("PRINT\n\n");
    // An end may arrive split over writes, e.g. "PRI" then "NT\n\n"; the tail kept from the first
    // joins the second into a whole end.
    labelTail_ += bytes;
    labelsReceived_ += int(labelTail_.count(labelEnd));
    // Less than one whole end stays, so no end is counted twice.
    labelTail_ = labelTail_.right(labelEnd.size() - 1);
    // E.g. with 2 set, the second label end disconnects, and Disconnect resets the count for the
    // next connection.
    if (dropAfterLabels_ > 0 && labelsReceived_ >= dropAfterLabels_)
        Disconnect();
}

void SimulatedDevice::SetInRange(bool inRange) {
    // An unchanged setting does nothing; coming into range only sets the flag, leaving it also
    // disconnects.
    if (inRange == inRange_)
        return;
    inRange_ = inRange;
    if (!inRange)
        Disconnect();
}

void SimulatedDevice::Disconnect() {
    labelsReceived_ = 0;
    labelTail_.clear();
    emit Disconnected();
}

QList<BluetoothLEServiceInfo> SimulatedDevice::Services() const {
    QList<BluetoothLEServiceInfo> result;
    for (const Service& service : services_) {
        BluetoothLEServiceInfo info{service.uuid, {}};
        for (const SimulatedCharacteristic* c : service.characteristics)
            info.characteristics.append({c->UUID(), c->Properties(), c->Value()});
        result.append(info);
    }
    return result;
}

int SimulatedDevice::CharacteristicCount(int service) const {
    // An out-of-range service has 0 characteristics, so CharacteristicAt returns nullptr for any
    // bad index.
    return service >= 0 && service < ServiceCount() ? int(services_[service].characteristics.size())
                                                    : 0;
}

SimulatedCharacteristic* SimulatedDevice::CharacteristicAt(int service, int characteristic) const {
    if (characteristic < 0 || characteristic >= CharacteristicCount(service))
        return nullptr;
    return services_[service].characteristics[characteristic];
}

SimulatedCharacteristic* SimulatedDevice::Characteristic(const QString& serviceUuid,
                                                         const QString& characteristicUuid) const {
    const QString s = NormalizeUuid(serviceUuid);
    const QString c = NormalizeUuid(characteristicUuid);
    // An empty normalized UUID matches nothing.
    for (const Service& service : services_)
        if (!s.isEmpty() && service.uuid == s)
            for (SimulatedCharacteristic* characteristic : service.characteristics)
                if (!c.isEmpty() && characteristic->UUID() == c)
                    return characteristic;
    return nullptr;
}
