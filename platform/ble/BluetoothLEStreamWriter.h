#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <vector>

class BluetoothGattCharacteristic;
class BluetoothLE;
class BluetoothLEDevice;
enum class BluetoothWriteMode;

// Writes a sequence of messages (a ticket's labels) to one characteristic as a byte stream: each
// message in pieces that one write carries on the link, each piece once the one before it was
// confirmed (with response) or handed over (without). The first failed piece, a piece left
// unanswered for the request limit, or the device's disconnect ends the stream: the rest is not
// sent, and the link is dropped so that a stuck write cannot hold up what comes later.
class BluetoothLEStreamWriter : public QObject {
    Q_OBJECT
public:
    explicit BluetoothLEStreamWriter(BluetoothLE* component, QObject* parent = nullptr);

    // Ends with Finished, never from inside the call. Not while Busy().
    void Start(BluetoothLEDevice* device, BluetoothGattCharacteristic* characteristic,
               const std::vector<QByteArray>& messages);
    bool Busy() const { return busy_; }

    // The size of the pieces a stream is cut into on a link of this MTU in this write mode.
    static int PieceBytes(BluetoothWriteMode mode, int mtu);

signals:
    // True when every piece was written.
    void Finished(bool written);

private:
    void SendNext();
    void Written(BluetoothGattCharacteristic* characteristic, int status);
    void End(bool written);

    QPointer<BluetoothLE> component_; // may go before the writer
    BluetoothLEDevice* device_ = nullptr;
    BluetoothGattCharacteristic* characteristic_ = nullptr;
    std::deque<QByteArray> pieces_;
    bool busy_ = false;
    QTimer limit_; // runs while a piece written waits for its answer
};
