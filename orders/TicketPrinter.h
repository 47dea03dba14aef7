#pragma once

#include "platform/ble/BluetoothLEStreamWriter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <vector>

class BluetoothGattCharacteristic;
class BluetoothLE;
class BluetoothLEDevice;

// The tickets on their way to the printer, one after another so that two never mix their
// labels. A ticket whose labels were all written is marked printed at the gateway (a task) and
// in the order list; one that fails ends with "Nu am gasit imprimanta..." and no mark, and the
// tickets waiting behind it go with it: the link they would use is gone.
class TicketQueue : public QObject {
    Q_OBJECT
public:
    TicketQueue(BluetoothLE* component, QObject* parent);

    void Print(BluetoothLEDevice* printer, BluetoothGattCharacteristic* characteristic,
               std::vector<QByteArray> labels, const QString& docId, const QString& siteId);
    bool Busy() const { return writer_.Busy(); }

private:
    struct Ticket {
        BluetoothLEDevice* printer;
        BluetoothGattCharacteristic* characteristic;
        std::vector<QByteArray> labels;
        QString docId;
        QString siteId;
    };

    void StartNext();
    void Finished(bool written);

    BluetoothLEStreamWriter writer_;
    std::deque<Ticket> waiting_;
    Ticket current_{};
};

// Tells the gateway that the order was printed, in a task; a reply with any text marks the
// order's row in the order list.
void SendPrintedMark(const QString& docId, const QString& siteId);
