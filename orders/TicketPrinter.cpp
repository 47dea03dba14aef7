#include "OrderTicket.h"
#include "Unit3.h"

#include "common/GatewayExchange.h"
#include "history/OrderListMark.h"
#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "shell/PrinterLink.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"

#include <QLineEdit>

namespace {

// One write per label, back to back. False when a write cannot be started: the ticket then
// did not come out, and the rest of it must not be sent to a printer that may come back.
bool WriteLabels(const std::vector<QByteArray>& labels) {
    BluetoothLEDevice* printer = Form1->ZPrinterDevice_F1;
    BluetoothGattService* service =
        printer ? printer->GetService(QString::fromLatin1(kPrinterServiceUuid)) : nullptr;
    BluetoothGattCharacteristic* characteristic =
        service ? service->GetCharacteristic(QString::fromLatin1(kPrinterWriteUuid)) : nullptr;
    if (!characteristic)
        return false;
    for (const QByteArray& label : labels) {
        characteristic->SetValueAsString(QString::fromUtf8(label), true);
        try {
            Form1->BluetoothLE1->WriteCharacteristic(printer, characteristic);
        } catch (const BluetoothLEError&) {
            return false;
        }
    }
    return true;
}

void SendPrintedMark(const QString& docId, const QString& siteId) {
    HttpClient client;
    client.SetReplyLimitMs(kUiThreadReplyLimitMs);
    const HttpResult result = client.Get(
        QueryAddress(Form2->Edit5->text(), "printat", {{"DocId", docId}, {"SiteId", siteId}}));
    if (!result.ok) {
        ShowMessage(kGatewayFailure + QString::fromStdString(result.error));
        return;
    }
    if (result.body.empty()) {
        ShowMessage(kGatewayFailure);
        return;
    }
    MarkOrderPrinted(docId);
}

} // namespace

void TForm3::printez_io(const QByteArray& AStream, const QString& DocumentId, const QString& SiteId,
                        bool print_montaj) {
    const std::optional<std::vector<QByteArray>> labels = OrderTicket(
        std::string_view(AStream.constData(), static_cast<size_t>(AStream.size())), print_montaj);
    if (!labels)
        return;
    if (!WriteLabels(*labels)) {
        ShowMessage(QString::fromUtf8(kPrinterNotFound));
        return;
    }
    SendPrintedMark(DocumentId, SiteId);
}
