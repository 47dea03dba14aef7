/*
 * Prints order tickets over Bluetooth LE and reports each printed one to the gateway. printez_io
 * turns a print reply into labels with OrderTicket, looks up the printer's write characteristic,
 * creates the form's TicketQueue on first use and hands it the ticket. TicketQueue holds tickets
 * in a deque and gives one at a time to its BluetoothLEStreamWriter; each Finished signal either
 * marks the done ticket and starts the next, or drops every waiting ticket. SendPrintedMark runs
 * the gateway request in a task and reports its result through messages or the order list.
 */
#include "TicketPrinter.h"

#include "OrderTicket.h"
#include "Unit3.h"

#include "LabelPrinter.h"
#include "common/GatewayExchange.h"
#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/http/HttpClient.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "state/MainMenuLink.h"

#include <QLineEdit>

#include <memory>
#include <utility>

TicketQueue::TicketQueue(BluetoothLE* component, QObject* parent)
    : QObject(parent), writer_(component) {
    // Each end of a write comes back here; it is what moves the queue on.
    connect(&writer_, &BluetoothLEStreamWriter::Finished, this, &TicketQueue::Finished);
}

void TicketQueue::Print(BluetoothLEDevice* printer, BluetoothGattCharacteristic* characteristic,
                        std::vector<QByteArray> labels, const QString& docId,
                        const QString& siteId) {
    // Always queued first; started at once only when the writer is idle, otherwise the next
    // Finished takes it.
    waiting_.push_back({printer, characteristic, std::move(labels), docId, siteId});
    if (!writer_.Busy())
        StartNext();
}

void TicketQueue::StartNext() {
    if (waiting_.empty())
        return;
    // current_ keeps the ticket's docId and siteId for Finished, which needs them once its write
    // ends.
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    writer_.Start(current_.printer, current_.characteristic, current_.labels);
}

void TicketQueue::Finished(bool written) {
    // current_ is emptied before anything else, so a failure leaves no ticket behind and StartNext
    // fills it afresh.
    const Ticket done = std::exchange(current_, {});
    if (!written) {
        waiting_.clear();
        ShowMessage(QString::fromUtf8(kPrinterNotFound));
        return;
    }
    SendPrintedMark(done.docId, done.siteId);
    StartNext();
}

void SendPrintedMark(const QString& docId, const QString& siteId) {
    struct Mark {
        std::string url;
        HttpResult result;
    };
    // All three callbacks hold the same Mark through this pointer, so it lives as long as any of
    // them.
    auto mark = std::make_shared<Mark>();
    mark->url =
        QueryAddress(MainMenu().LiveServer(), "printat", {{"DocId", docId}, {"SiteId", siteId}});
    RunTask(
        [mark] {
            // No connect limit and no 404 tolerance: any HTTP error status is a failure.
            HttpClient client;
            mark->result = client.Get(mark->url);
        },
        [mark] {
            mark->result.ok = false;
            mark->result.error = "unexpected failure";
        },
        [mark, docId] {
            // A failure shows the message with its error appended; a reply with an empty body
            // shows it alone; any other reply marks the order's row.
            if (!mark->result.ok)
                ShowMessage(kGatewayFailure + QString::fromStdString(mark->result.error));
            else if (mark->result.body.empty())
                ShowMessage(kGatewayFailure);
            else
                MainMenu().MarkPrintedInOrderList(docId);
        });
}

void TForm3::printez_io(const QByteArray& AStream, const QString& DocumentId, const QString& SiteId,
                        bool print_montaj) {
    std::optional<std::vector<QByteArray>> labels = OrderTicket(
        std::string_view(AStream.constData(), static_cast<size_t>(AStream.size())), print_montaj);
    // An unreadable reply ends here without a message.
    if (!labels)
        return;
    BluetoothLEDevice* printer = MainMenu().Printer();
    // Each lookup runs only when the one before found something; a missing device, service or
    // characteristic all end in the same message.
    BluetoothGattService* service =
        printer ? printer->GetService(QString::fromLatin1(kPrinterServiceUuid)) : nullptr;
    BluetoothGattCharacteristic* characteristic =
        service ? service->GetCharacteristic(QString::fromLatin1(kPrinterWriteUuid)) : nullptr;
    if (!characteristic) {
        ShowMessage(QString::fromUtf8(kPrinterNotFound));
        return;
    }
    // Made once and parented to the form, so the queue and its waiting tickets outlive this call.
    if (!tickets_)
        tickets_ = new TicketQueue(MainMenu().PrinterComponent(), this);
    tickets_->Print(printer, characteristic, std::move(*labels), DocumentId, SiteId);
}
