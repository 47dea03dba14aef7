#pragma once

#include "platform/ble/BluetoothPropertyFlags.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <utility>

// Plain descriptions a backend reports; the component turns them into its object tree.
struct BluetoothLEDeviceInfo {
    QString identifier;
    QString name;
    QString address;
};

struct BluetoothLECharacteristicInfo {
    QString uuid;
    BluetoothPropertyFlags properties;
    QByteArray value;
};

struct BluetoothLEServiceInfo {
    QString uuid;
    QList<BluetoothLECharacteristicInfo> characteristics;
};

// A characteristic by its positions in the device's last reported service list, so two services
// or characteristics with the same UUID stay apart.
struct BluetoothLEGattPath {
    QString identifier;
    int service = -1;
    int characteristic = -1;
    friend bool operator==(const BluetoothLEGattPath&, const BluetoothLEGattPath&) = default;
};

enum class BluetoothWriteMode { WithResponse, WithoutResponse, Signed };

// The ATT default MTU, assumed while a link has not negotiated one.
inline constexpr int kDefaultAttMtu = 23;
// How long a connection, a service discovery, a confirmed write or a subscription may go
// unanswered before it counts as failed.
inline constexpr int kBluetoothRequestLimitMs = 10000;

// What a radio does for the BluetoothLE component. Calls that cannot start (no radio, not
// connected, no such characteristic) throw BluetoothLEError; everything else, failures
// included, arrives later as signals, never from inside the call.
class BluetoothLEBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString Name() const = 0;
    virtual void StartDiscovery(int timeoutMs) = 0;
    // Ends a running discovery without DiscoveryFinished.
    virtual void StopDiscovery() = 0;
    // Connects when needed; a request while one for the same device runs joins it. Ends with
    // ServicesDiscovered or ServicesFailed, at the latest after RequestLimitMs.
    virtual void DiscoverServices(const QString& identifier) = 0;
    virtual void Read(const BluetoothLEGattPath& path) = 0;
    // One write of the whole value, after the writes queued before it; ValueWritten reports it
    // once confirmed (with response) or handed to the radio (without response, signed).
    virtual void Write(const BluetoothLEGattPath& path, const QByteArray& value,
                       BluetoothWriteMode mode) = 0;
    // Ends with NotificationSet.
    virtual void SetNotification(const BluetoothLEGattPath& path, bool enable) = 0;
    // Drops the device's link: its queued writes fail, and Disconnected follows if it was
    // connected.
    virtual void Disconnect(const QString& identifier) = 0;
    virtual void DisconnectAll() = 0;
    // The link's ATT MTU; kDefaultAttMtu when not connected or not known.
    virtual int Mtu(const QString& identifier) const = 0;

    // How long a request may go unanswered here before it counts as failed.
    virtual int RequestLimitMs() const { return kBluetoothRequestLimitMs; }

signals:
    void DeviceFound(const BluetoothLEDeviceInfo& info);
    void DiscoveryFinished();
    // The device is connected and these are its services.
    void ServicesDiscovered(const QString& identifier,
                            const QList<BluetoothLEServiceInfo>& services);
    // The device could not be reached, or its discovery did not end in time.
    void ServicesFailed(const QString& identifier, const QString& message);
    // A read result or a notification.
    void ValueArrived(const BluetoothLEGattPath& path, const QByteArray& value, int status);
    void ValueWritten(const BluetoothLEGattPath& path, int status);
    // The outcome of SetNotification.
    void NotificationSet(const BluetoothLEGattPath& path, bool enabled, int status);
    void Disconnected(const QString& identifier);
    // The platform let go of a device it had reported.
    void DeviceLost(const QString& identifier);
    void ErrorOccurred(const QString& message);

protected:
    // Runs fn on this object's thread after the current call has returned.
    template <class Fn> void Post(Fn&& fn) {
        QMetaObject::invokeMethod(this, std::forward<Fn>(fn), Qt::QueuedConnection);
    }
};
