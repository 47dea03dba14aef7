/*
 * Connects the form to one Bluetooth LE barcode scanner and turns its notifications into codes for
 * the order form. Timer2 drives reconnection: each tick either searches for devices until one
 * matches the stored identifier, or asks a known device for its services. When the configured
 * characteristic is found, a subscription starts, with a time limit. Notifications then pass
 * through scannedCodes_, whose waiting tail is timed by scanTailTimer_. BarCodeDevice,
 * subscribing_ and the timers are shared across these handlers, and disconnects and failures hand
 * control back to Timer2.
 */
#include "ScannedCodeStream.h"
#include "Unit1.h"
#include "Unit2.h"
#include "state/AppState.h"

#include "orders/Unit3.h"
#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/VirtualKeyboard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <exception>

namespace {
// QTimer::start restarts a running timer, so repeated failures would keep pushing the next tick
// further away; an idle timer alone is started.
void EnableTimer(QTimer* timer) {
    if (!timer->isActive())
        timer->start();
}
} // namespace

// Must run before any Bluetooth event or timer tick reaches the handlers below, because they
// dereference scannedCodes_, scanTailTimer_ and subscriptionLimit_, which are created here.
void TForm1::ConnectScannerLink() {
    scannedCodes_ = std::make_unique<ScannedCodeStream>();
    scanTailTimer_ = new QTimer(this);
    scanTailTimer_->setObjectName("ScanTailTimer");
    scanTailTimer_->setSingleShot(true);
    scanTailTimer_->setInterval(ScannedCodeStream::TailWaitMs);
    connect(scanTailTimer_, &QTimer::timeout, this, Guarded([this] { ScannerTailTimedOut(); }));
    connect(BluetoothLE2, &BluetoothLE::OnEndDiscoverDevices, this,
            Guarded([this](const QList<BluetoothLEDevice*>& devices) {
                BluetoothLE2EndDiscoverDevices(devices);
            }));
    connect(
        BluetoothLE2, &BluetoothLE::OnEndDiscoverServices, this,
        Guarded([this](BluetoothLEDevice* device, const QList<BluetoothGattService*>& services) {
            // Services are only ever asked for the scanner.
            if (device == BarCodeDevice)
                BluetoothLE2EndDiscoverServices(services);
        }));
    connect(BluetoothLE2, &BluetoothLE::OnDisconnect, this,
            Guarded([this] { BluetoothLE2Disconnect(); }));
    subscriptionLimit_ = new QTimer(this);
    subscriptionLimit_->setObjectName("SubscriptionLimit");
    subscriptionLimit_->setSingleShot(true);
    // On expiry the pending characteristic is reported with status -1, which ScannerSubscribed
    // treats like a refusal.
    connect(subscriptionLimit_, &QTimer::timeout, this,
            Guarded([this] { ScannerSubscribed(subscribing_, -1); }));
    connect(BluetoothLE2, &BluetoothLE::OnSubscribed, this,
            Guarded([this](BluetoothGattCharacteristic* characteristic, int status) {
                ScannerSubscribed(characteristic, status);
            }));
    connect(BluetoothLE2, &BluetoothLE::OnCharacteristicRead, this,
            Guarded([this](BluetoothGattCharacteristic* characteristic, int status) {
                BluetoothLE2CharacteristicRead(characteristic, status);
            }));
}

// The answers arrive later as OnEndDiscoverServices or OnEndDiscoverDevices, not from these calls.
void TForm1::Timer2Timer() {
    // Without an adapter, or with Bluetooth off, every tick would fail alike: try again at the
    // next one instead of telling the agent every second.
    try {
        if (BarCodeDevice)
            BluetoothLE2->DiscoverServices(BarCodeDevice);
        else
            BluetoothLE2->DiscoverDevices(kScannerSearchMs);
    } catch (const std::exception&) {
    }
}

void TForm1::RequestScannerServices() {
    try {
        BluetoothLE2->DiscoverServices(BarCodeDevice);
    } catch (const std::exception&) {
        EnableTimer(Timer2); // the reconnection asks again
    }
}

// Only the first device whose identifier equals the stored one is taken. If none matches, the
// search timer resumes only while no device is known from before.
void TForm1::MatchScanner(const QList<BluetoothLEDevice*>& devices) {
    const QString& identifier = App().ScannerIdentifier;
    for (BluetoothLEDevice* device : devices) {
        if (device->Identifier() != identifier)
            continue;
        Timer2->stop();
        BarCodeDevice = device;
        RequestScannerServices();
        break;
    }
    if (!BarCodeDevice)
        EnableTimer(Timer2);
}

// One search can answer three askers at once: reconnection (identifier stored), the startup lookup
// and the settings search on Form2. Both flags are cleared so that each of the last two is
// answered once.
void TForm1::BluetoothLE2EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList) {
    AppState& app = App();
    if (!app.ScannerIdentifier.isEmpty())
        MatchScanner(ADeviceList);
    if (app.ScannerStartupLookup) {
        app.ScannerStartupLookup = false;
        if (app.ScannerIdentifier.isEmpty())
            ShowMessage(QStringLiteral("Nu este setat BarCode Scanner, mergi la setari..."));
        else
            MatchScanner(ADeviceList);
    }
    if (app.ScannerSettingsSearch) {
        app.ScannerSettingsSearch = false;
        Form2->Timer1->stop();
        Form2->ProgressBar1->setValue(100);
        Form2->FillDeviceChoice(Form2->ComboBox3, ADeviceList);
    }
}

// Every matching characteristic of the stored service gets a subscription request. subscribing_
// remembers only the last one started, and each start restarts the time limit.
void TForm1::BluetoothLE2EndDiscoverServices(const QList<BluetoothGattService*>& AServiceList) {
    const AppState& app = App();
    for (BluetoothGattService* service : AServiceList) {
        if (service->UUID() != app.ScannerServiceUuid)
            continue;
        for (BluetoothGattCharacteristic* characteristic : service->Characteristics()) {
            if (characteristic->UUID() != app.ScannerCharacteristicUuid)
                continue;
            try {
                BarCodeDevice->SetCharacteristicNotification(characteristic, true);
            } catch (const BluetoothLEError&) {
                // A characteristic that will not notify is as good as none.
                continue;
            }
            // The timer stops when the scanner confirms (ScannerSubscribed).
            subscribing_ = characteristic;
            subscriptionLimit_->start(BluetoothLE2->RequestLimitMs());
        }
    }
    // A connection that failed or timed out is no scanner lacking its characteristic: the
    // reconnection asks again, as after a disconnect.
    if (BarCodeDevice && !BarCodeDevice->Connected())
        EnableTimer(Timer2);
}

// Serves both the device's confirmation and the time limit (status -1). A confirmation for any
// characteristic other than the pending one is ignored, and so is one arriving after the limit has
// already cleared subscribing_.
void TForm1::ScannerSubscribed(BluetoothGattCharacteristic* characteristic, int status) {
    if (!characteristic || characteristic != subscribing_)
        return;
    subscribing_ = nullptr;
    subscriptionLimit_->stop();
    if (status != 0) {
        EnableTimer(Timer2); // refused or unanswered: as a disconnect
        return;
    }
    Timer2->stop();
    // The packet size is the MTU less the 3-byte header. For example, an MTU of 185 gives 182, so
    // 182-byte notifications, like 20-byte ones, may be continued by the next.
    scannedCodes_->SetPacketSize(BluetoothLE2->Mtu(BarCodeDevice) - 3);
}

// Stopping the tail timer and dropping the stream keeps a stale partial code from timing out into
// a code or joining the next scanner's first notification.
void TForm1::BluetoothLE2Disconnect() {
    scanTailTimer_->stop();
    scannedCodes_->Drop();
    subscribing_ = nullptr;
    subscriptionLimit_->stop();
    EnableTimer(Timer2);
}

// Each notification first stops the tail timer and restarts it only while a tail still waits, so
// TailWaitMs is counted from the latest packet.
void TForm1::BluetoothLE2CharacteristicRead(BluetoothGattCharacteristic* ACharacteristic,
                                            int status) {
    scanTailTimer_->stop();
    if (status != 0) {
        // The error still feeds the stream: a code in progress is skipped to its end, and that
        // skip waits on the tail timer like a tail.
        scannedCodes_->Lose();
        if (scannedCodes_->TailWaits())
            scanTailTimer_->start();
        ShowMessage(QStringLiteral("Error reading Characteristic ") + ACharacteristic->UUIDName() +
                    QStringLiteral(": ") + QString::number(status));
        return;
    }
    // One value can complete several codes. For example, "A1\rB2\rC" yields A1 and B2 in order
    // while C waits as the tail.
    const QStringList codes = scannedCodes_->Add(ACharacteristic->GetValue());
    if (scannedCodes_->TailWaits())
        scanTailTimer_->start();
    for (const QString& code : codes)
        HandScannedCode(code);
}

// Produces a code only when a tail waits at expiry.
void TForm1::ScannerTailTimedOut() {
    if (const std::optional<QString> code = scannedCodes_->TailTimedOut())
        HandScannedCode(*code);
}

// Readies Form3 for a fresh scan before handing it the code: both edits emptied, no grid
// selection, and the keyboard and StringGrid2 hidden.
void TForm1::HandScannedCode(const QString& code) {
    // Also false while a reference download refills the tables the look-up reads.
    if (!App().ScanToNewOrder)
        return;
    TForm3* order = Form3;
    order->Edit4->clear();
    order->Edit4->setProperty("DisableFocusEffect", true);
    order->Edit4->setAttribute(Qt::WA_MacShowFocusRect, false);
    order->Edit1->clear();
    if (order->StringGrid2->Selected() >= 0)
        order->StringGrid2->SetSelected(-1);
    if (VirtualKeyboard::Available() && VirtualKeyboard::IsVisible())
        VirtualKeyboard::Hide();
    if (!order->StringGrid2->isHidden())
        order->StringGrid2->hide();
    order->ScanBarCode(code);
}

// Starts the settings search: ScannerSettingsSearch makes the next end of discovery fill ComboBox3
// and finish the progress bar.
void TForm2::Button5Click() {
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("am inceput cautarea BarCode"));
    Timer1->start();
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(0);
    App().ScannerSettingsSearch = true;
    // Set when the search starts and not reset if the call below throws.
    ScannerSearchDone = true;
    try {
        Form1->BluetoothLE2->DiscoverDevices(TForm1::kScannerSearchMs);
    } catch (const std::exception& error) {
        // No discovery answer will finish the progress, so it is finished here at once.
        Timer1->stop();
        ProgressBar1->setValue(100);
        ShowMessage(QStringLiteral("nu functioneaza device-ul Bluetooth.... ") +
                    QString::fromUtf8(error.what()));
    }
}
