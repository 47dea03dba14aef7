/*
 * Drives one stream at a time. Start cuts the messages into pieces and queues SendNext on the
 * event loop. SendNext writes the front piece and arms the single-shot limit, and Written pops
 * that piece on success and sends the next. End is the one exit: every failure path, the limit's
 * time-out and the device's disconnect lead there, and it drops the link on failure before
 * emitting Finished. busy_ guards each step, so signals that come after End do nothing.
 */
#include "platform/ble/BluetoothLEStreamWriter.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEBackend.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/BluetoothLEError.h"

BluetoothLEStreamWriter::BluetoothLEStreamWriter(BluetoothLE* component, QObject* parent)
    : QObject(parent), component_(component) {
    limit_.setSingleShot(true);
    // A piece left unanswered past the request limit counts as a failed stream.
    connect(&limit_, &QTimer::timeout, this, [this] { End(false); });
    connect(component_, &BluetoothLE::OnCharacteristicWrite, this,
            &BluetoothLEStreamWriter::Written);
    connect(component_, &BluetoothLE::OnDisconnect, this, [this](BluetoothLEDevice* device) {
        if (busy_ && device == device_)
            End(false);
    });
}

int BluetoothLEStreamWriter::PieceBytes(BluetoothWriteMode mode, int mtu) {
    // A confirmed write could be a long write of 512 bytes, but a printer reads a stream of
    // packets: every mode gets what one packet carries.
    return BluetoothLE::MaxWriteBytes(
        mode == BluetoothWriteMode::WithResponse ? BluetoothWriteMode::WithoutResponse : mode, mtu);
}

void BluetoothLEStreamWriter::Start(BluetoothLEDevice* device,
                                    BluetoothGattCharacteristic* characteristic,
                                    const std::vector<QByteArray>& messages) {
    // busy_ is set before any check, so that the queued End(false) of a failed start still reaches
    // Finished; End does nothing while not busy.
    busy_ = true;
    device_ = device;
    characteristic_ = characteristic;
    pieces_.clear();
    try {
        if (!characteristic || !component_)
            throw BluetoothLEError(QStringLiteral("No characteristic to write to"));
        const int size =
            PieceBytes(BluetoothLE::WriteModeOf(*characteristic), component_->Mtu(device));
        // Cut per message, so that no piece holds the end of one and the start of the next.
        for (const QByteArray& message : messages)
            for (qsizetype at = 0; at < message.size(); at += size)
                pieces_.push_back(message.mid(at, size));
    } catch (const BluetoothLEError&) {
        pieces_.clear();
        // The failure is posted to the event loop, so that Finished never fires inside Start.
        QMetaObject::invokeMethod(
            this, [this] { End(false); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { SendNext(); }, Qt::QueuedConnection);
}

void BluetoothLEStreamWriter::SendNext() {
    if (!busy_)
        return;
    if (pieces_.empty()) {
        // Reached once the last piece was answered, or at once when every message was empty.
        End(true);
        return;
    }
    characteristic_->SetValue(pieces_.front());
    try {
        if (!component_)
            throw BluetoothLEError(QStringLiteral("The Bluetooth LE component is gone"));
        component_->WriteCharacteristic(device_, characteristic_);
    } catch (const BluetoothLEError&) {
        End(false);
        return;
    }
    // Armed only after the write was handed over; Written ignores any answer while the timer is
    // not running.
    limit_.start(component_->RequestLimitMs());
}

void BluetoothLEStreamWriter::Written(BluetoothGattCharacteristic* characteristic, int status) {
    // Answers for another characteristic, or answers that come after a time-out already ended the
    // stream, are ignored.
    if (!busy_ || !limit_.isActive() || characteristic != characteristic_)
        return;
    limit_.stop();
    if (status != int(BluetoothGattStatus::Success)) {
        End(false);
        return;
    }
    pieces_.pop_front();
    SendNext();
}

void BluetoothLEStreamWriter::End(bool written) {
    if (!busy_)
        return;
    // Cleared first, so that a disconnect signal raised by the Disconnect below cannot enter End a
    // second time.
    busy_ = false;
    limit_.stop();
    pieces_.clear();
    if (!written && component_)
        component_->Disconnect(device_);
    emit Finished(written);
}
