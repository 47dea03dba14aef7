#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class BluetoothGattCharacteristic;
class BluetoothGattService;
class BluetoothLEBackend;
class BluetoothLEDevice;
struct BluetoothLEDeviceInfo;
struct BluetoothLEGattPath;
struct BluetoothLEServiceInfo;
enum class BluetoothWriteMode;

// The Bluetooth LE component: one object per role, made on the user-interface thread, which is
// where all its signals arrive. Operations that cannot start throw BluetoothLEError (a
// std::runtime_error) with a text for the user; results come as signals.
class BluetoothLE : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_MOC_INCLUDE("platform/ble/BluetoothGattCharacteristic.h")
    Q_MOC_INCLUDE("platform/ble/BluetoothGattService.h")
    Q_MOC_INCLUDE("platform/ble/BluetoothLEDevice.h")

public:
    explicit BluetoothLE(std::unique_ptr<BluetoothLEBackend> backend, QObject* parent = nullptr);
    ~BluetoothLE() override;

    QString BackendName() const;

    // Switching off ends a running discovery without its end event, drops the connections and
    // silences the component; operations then throw.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Starts a discovery that ends after timeoutMs with OnEndDiscoverDevices. Asked for while a
    // discovery runs, it joins that one: no restart, and its one end event serves both.
    void DiscoverDevices(int timeoutMs);
    // Ends a running discovery now, with the devices found so far.
    void CancelDiscovery();
    bool IsDiscovering() const { return discovering_; }
    // The devices of the last finished discovery, in discovery order; the entry of a device the
    // platform has let go of since is nullptr.
    const QList<BluetoothLEDevice*>& DiscoveredDevices() const { return discovered_; }

    // Connects when needed and ends with OnEndDiscoverServices; a request for a device whose
    // discovery runs joins it. A device that cannot be reached, or does not answer within the
    // request limit, ends it with an empty list and the reason in the device's ServiceError().
    void DiscoverServices(BluetoothLEDevice* device);
    // Sends the characteristic's stored value as one write; the result comes as
    // OnCharacteristicWrite. A value longer than one write of its mode carries is refused.
    void WriteCharacteristic(BluetoothLEDevice* device,
                             BluetoothGattCharacteristic* characteristic);
    // The mode WriteCharacteristic uses: with response where allowed, so a device can confirm.
    static BluetoothWriteMode WriteModeOf(const BluetoothGattCharacteristic& characteristic);
    // The most one write of the mode carries on a link of this ATT MTU.
    static int MaxWriteBytes(BluetoothWriteMode mode, int mtu);
    // The device's ATT MTU as negotiated; the default while it is not connected.
    int Mtu(BluetoothLEDevice* device) const;
    // How long the radio lets a request go unanswered before it counts as failed.
    int RequestLimitMs() const;
    // Drops the device's link: its queued writes fail, OnDisconnect follows if it was connected.
    void Disconnect(BluetoothLEDevice* device);
    // The value arrives as OnCharacteristicRead.
    void ReadCharacteristic(BluetoothLEDevice* device, BluetoothGattCharacteristic* characteristic);
    // Each notified value arrives as OnCharacteristicRead; the outcome of the subscription
    // itself as OnSubscribed. A disconnect ends the subscription.
    void SubscribeToCharacteristic(BluetoothLEDevice* device,
                                   BluetoothGattCharacteristic* characteristic);
    void UnSubscribeToCharacteristic(BluetoothLEDevice* device,
                                     BluetoothGattCharacteristic* characteristic);

signals:
    void OnEndDiscoverDevices(const QList<BluetoothLEDevice*>& devices);
    // The list is the device's service list; empty when the device could not be reached.
    void OnEndDiscoverServices(BluetoothLEDevice* device,
                               const QList<BluetoothGattService*>& services);
    // A read or a notification; the value is stored in the characteristic when status is 0.
    void OnCharacteristicRead(BluetoothGattCharacteristic* characteristic, int status);
    void OnCharacteristicWrite(BluetoothGattCharacteristic* characteristic, int status);
    // The device confirmed (status 0) or refused a subscription to the characteristic.
    void OnSubscribed(BluetoothGattCharacteristic* characteristic, int status);
    void OnDisconnect(BluetoothLEDevice* device);
    // A failure that ends no call with an exception (a lost discovery, a refused connection).
    void OnError(const QString& message);

private:
    void RequireEnabled() const;
    BluetoothLEGattPath Locate(BluetoothLEDevice* device,
                               BluetoothGattCharacteristic* characteristic) const;
    BluetoothLEDevice* Find(const QString& identifier) const;
    BluetoothGattCharacteristic* Find(const BluetoothLEGattPath& path) const;
    void SetNotification(BluetoothLEDevice* device, BluetoothGattCharacteristic* characteristic,
                         bool enable);
    void FinishDiscovery();
    // The device's link is gone: not connected, no services listed.
    static void ForgetLink(BluetoothLEDevice& device);

    void HandleDeviceFound(const BluetoothLEDeviceInfo& info);
    void HandleServices(const QString& identifier, const QList<BluetoothLEServiceInfo>& services);
    void HandleServicesFailed(const QString& identifier, const QString& message);
    void HandleNotificationSet(const BluetoothLEGattPath& path, bool enabled, int status);
    void HandleValue(const BluetoothLEGattPath& path, const QByteArray& value, int status);
    void HandleWritten(const BluetoothLEGattPath& path, int status);
    void HandleDisconnected(const QString& identifier);
    void HandleDeviceLost(const QString& identifier);

    // Emits only while switched on.
    template <class Signal, class... Args> void Raise(Signal signal, Args&&... args) {
        if (enabled_)
            (this->*signal)(std::forward<Args>(args)...);
    }

    std::unique_ptr<BluetoothLEBackend> backend_;
    bool enabled_ = true;
    bool discovering_ = false;
    // Every device ever found stays alive, so pointers held by the forms remain valid.
    std::vector<std::unique_ptr<BluetoothLEDevice>> devices_;
    QList<BluetoothLEDevice*> found_;
    QList<BluetoothLEDevice*> discovered_;
};
