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

// What a radio does for the BluetoothLE component. Calls that cannot start throw
// BluetoothLEError; results arrive later as signals, never from inside the call.
class BluetoothLEBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString Name() const = 0;
    virtual void StartDiscovery(int timeoutMs) = 0;
    // Ends a running discovery without DiscoveryFinished.
    virtual void StopDiscovery() = 0;
    // Connects when needed; a request while one for the same device runs joins it.
    virtual void DiscoverServices(const QString& identifier) = 0;
    virtual void Read(const BluetoothLEGattPath& path) = 0;
    virtual void Write(const BluetoothLEGattPath& path, const QByteArray& value,
                       BluetoothWriteMode mode) = 0;
    virtual void SetNotification(const BluetoothLEGattPath& path, bool enable) = 0;
    virtual void DisconnectAll() = 0;

signals:
    void DeviceFound(const BluetoothLEDeviceInfo& info);
    void DiscoveryFinished();
    // An empty list when the device could not be reached.
    void ServicesDiscovered(const QString& identifier,
                            const QList<BluetoothLEServiceInfo>& services);
    // A read result or a notification.
    void ValueArrived(const BluetoothLEGattPath& path, const QByteArray& value, int status);
    void ValueWritten(const BluetoothLEGattPath& path, int status);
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
