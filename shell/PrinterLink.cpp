/*
 * Finds the stored printer over Bluetooth LE and prints on it, with AppState flags and
 * ZPrinterDevice_F1 as the shared state. A print request raises a ready flag and discovers
 * services when a printer is already known, or raises a lookup flag and discovers devices. When
 * device discovery ends, the startup lookup, the settings search and the two print lookups are
 * each served by their own flags. When service discovery ends, each raised ready flag prints once
 * on the printer service's write characteristic.
 */
#include "Unit1.h"

#include "Unit2.h"
#include "history/OrderListMark.h"
#include "orders/LabelPrinter.h"
#include "orders/Unit3.h"
#include "state/AppState.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace {

// Letter case counts: the identifier is the platform's own text, stored as it was found.
BluetoothLEDevice* FindPrinter(const QList<BluetoothLEDevice*>& devices) {
    const QString& wanted = App().PrinterIdentifier;
    for (BluetoothLEDevice* device : devices)
        if (device->Identifier() == wanted)
            return device;
    return nullptr;
}

QString ErrorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

void TForm1::ConnectPrinterLink() {
    connect(BluetoothLE1, &BluetoothLE::OnEndDiscoverDevices, this,
            Guarded([this](const QList<BluetoothLEDevice*>& devices) {
                BluetoothLE1EndDiscoverDevices(devices);
            }));
    connect(BluetoothLE1, &BluetoothLE::OnEndDiscoverServices, this,
            Guarded([this](BluetoothLEDevice*, const QList<BluetoothGattService*>& services) {
                BluetoothLE1EndDiscoverServices(services);
            }));
}

void TForm1::MarkPrintedInOrderList(const QString& docId) {
    MarkOrderPrinted(docId);
}

void TForm1::RaisePrintRequest(bool& readyFlag, bool& lookupFlag) {
    // With a printer known, the ready flag is raised and service discovery will consume it;
    // otherwise the lookup flag is raised and the end of device discovery serves it.
    bool& flag = ZPrinterDevice_F1 ? readyFlag : lookupFlag;
    const bool before = flag;
    try {
        flag = true;
        if (ZPrinterDevice_F1)
            BluetoothLE1->DiscoverServices(ZPrinterDevice_F1);
        else
            BluetoothLE1->DiscoverDevices(kPrintLookupMs);
    } catch (const std::exception& error) {
        // Nothing will end a request that did not start: left set, the flag would print the
        // next one twice. The order stands; only its ticket is lost, and it can be printed again.
        flag = before;
        ShowMessage(ErrorText(error));
    }
}

void TForm1::BluetoothLE1EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList) {
    AppState& app = App();
    if (app.PrinterStartupLookup) {
        app.PrinterStartupLookup = false;
        if (app.PrinterIdentifier.isEmpty()) {
            ShowMessage(QString::fromUtf8(kPrinterNotSet));
        } else {
            // Only replaced on a match: a miss keeps any printer found before.
            if (BluetoothLEDevice* printer = FindPrinter(ADeviceList))
                ZPrinterDevice_F1 = printer;
            // A printer remembered from an earlier search counts as found.
            if (!ZPrinterDevice_F1)
                ShowMessage(QString::fromUtf8(kPrinterNotFound));
        }
    }
    if (app.PrinterSettingsSearch) {
        app.PrinterSettingsSearch = false;
        Form2->Timer1->stop();
        Form2->ProgressBar1->setValue(100);
        Form2->FillDeviceChoice(Form2->ComboBox2, ADeviceList);
    }
    // Both lookups are served from the same device list, and each that finds the printer starts
    // its own service discovery.
    ServePrintLookup(app.NewOrderPrintLookup, app.NewOrderPrintReady, ADeviceList);
    ServePrintLookup(app.DetailsPrintLookup, app.DetailsPrintReady, ADeviceList);
}

void TForm1::ServePrintLookup(bool& lookupFlag, bool& readyFlag,
                              const QList<BluetoothLEDevice*>& devices) {
    AppState& app = App();
    // Only a raised lookup with a stored identifier is served.
    if (!lookupFlag || app.PrinterIdentifier.isEmpty())
        return;
    lookupFlag = false;
    if (BluetoothLEDevice* printer = FindPrinter(devices)) {
        const bool before = readyFlag;
        readyFlag = true;
        ZPrinterDevice_F1 = printer;
        try {
            BluetoothLE1->DiscoverServices(printer);
        } catch (const std::exception& error) {
            readyFlag = before;
            ShowMessage(ErrorText(error));
        }
    }
    // Reached also after a miss in this list; the message appears only if no printer was ever
    // found.
    if (!ZPrinterDevice_F1)
        ShowMessage(QString::fromUtf8(kPrinterNotFound));
}

void TForm1::BluetoothLE1EndDiscoverServices(const QList<BluetoothGattService*>& AServiceList) {
    AppState& app = App();
    // Each ready flag is cleared before printing, so a later service discovery does not print the
    // same request again.
    if (app.NewOrderPrintReady) {
        app.NewOrderPrintReady = false;
        PrintOnPrinterService(AServiceList);
    }
    if (app.DetailsPrintReady) {
        app.DetailsPrintReady = false;
        PrintOnPrinterService(AServiceList);
    }
}

void TForm1::PrintOnPrinterService(const QList<BluetoothGattService*>& services) {
    const AppState& app = App();
    // Prints once for each write characteristic found in each printer service, using the print
    // data already stored in AppState.
    for (const BluetoothGattService* service : services) {
        if (service->UUID() != QLatin1String(kPrinterServiceUuid))
            continue;
        for (const BluetoothGattCharacteristic* characteristic : service->Characteristics())
            if (characteristic->UUID() == QLatin1String(kPrinterWriteUuid))
                Form3->printez_io(app.PrintReplyStream, app.PrintDocId, app.PrintSiteId,
                                  app.PrintMontaj);
    }
}

void TForm2::Button4Click() {
    Memo1->clear();
    Memo1->appendPlainText(QString::fromUtf8(kPrinterSearchStarted));
    Timer1->start();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The flag sends the end of this discovery to ComboBox2 instead of to a print.
    App().PrinterSettingsSearch = true;
    PrinterSearchDone = true;
    try {
        Form1->BluetoothLE1->DiscoverDevices(kSettingsPrinterSearchMs);
    } catch (const std::exception& error) {
        // Nothing will end a discovery that failed to start, so the timer and bar are finished
        // here.
        Timer1->stop();
        ProgressBar1->setValue(100);
        ShowMessage(QString::fromUtf8(kBluetoothNotWorking) + ErrorText(error));
    }
}
