#pragma once

#include "platform/ui/Form.h"
#include "state/MainMenuLink.h"

#include <QList>

#include <memory>

class BluetoothGattCharacteristic;
class BluetoothGattService;
class BluetoothLE;
class BluetoothLEDevice;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class ScannedCodeStream;
struct ReferenceDownload;
struct StockDownload;

// Does nothing visible: it takes the form's keys and hands every one on to the standard handling.
class TFormPositioningActivator : public QWidget {
    Q_OBJECT
public:
    TFormPositioningActivator(QWidget* form, Qt::KeyboardModifiers modifier);
    Qt::KeyboardModifiers FModifier;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The main menu: owner of the shared state, of the two Bluetooth LE components and of the
// device fields.
class TForm1 : public Form, public MainMenuLink {
    Q_OBJECT
public:
    // The two components are made by the caller so the product and the demo can choose the
    // Bluetooth LE backend; the form takes them over.
    TForm1(BluetoothLE* printerComponent, BluetoothLE* scannerComponent);
    ~TForm1() override;

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QFrame* Panel2;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    QTimer* Timer2;
    BluetoothLE* BluetoothLE1;
    BluetoothLE* BluetoothLE2;
    BluetoothLEDevice* ZPrinterDevice_F1 = nullptr;
    BluetoothLEDevice* BarCodeDevice = nullptr;
    TFormPositioningActivator* PositioningActivator = nullptr;

    void Button1Click();
    // "Setari": reloads part of the settings form and asks for the settings password.
    void Button3Click();
    // The password prompt's close handler; agentId is the stored agent "Setari" read.
    void AdminPasswordCheck(bool ok, const QString& entered, const QString& agentId);
    // Opens the order list on today's orders.
    void Button2Click();
    void Timer1Timer();
    void Timer2Timer();
    void Button5Click();
    void Button6Click();
    void Button8Click();
    void Button10Click();
    void ComboEdit1Change();
    void FormActivate();

    // How long each scanner search lasts.
    static constexpr int kScannerSearchMs = 4000;
    // The scanner link: reconnection, the scanner's search results, its subscription and its
    // codes.
    void BluetoothLE2EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList);
    void BluetoothLE2EndDiscoverServices(const QList<BluetoothGattService*>& AServiceList);
    void BluetoothLE2Disconnect();
    void BluetoothLE2CharacteristicRead(BluetoothGattCharacteristic* ACharacteristic, int status);

    void RuleazaFirst();
    void LoadOrderForm();
    void ShowWaitingPanel();
    // True from the start of a reference download until its result has been applied.
    bool DownloadRunning() const override { return downloadRunning_; }

    // The printer link (PrinterLink.cpp). A sender raises its print request with its own two
    // flags: the ready flag when the printer is known, else the lookup flag and a search.
    void RaisePrintRequest(bool& readyFlag, bool& lookupFlag) override;
    BluetoothLE* PrinterComponent() const override { return BluetoothLE1; }
    BluetoothLEDevice* Printer() const override { return ZPrinterDevice_F1; }
    void MarkPrintedInOrderList(const QString& docId) override;
    // The settings form's server address and agent, read as they stand.
    QString LiveServer() const override;
    QString LiveAgent() const override;
    void BluetoothLE1EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList);
    void BluetoothLE1EndDiscoverServices(const QList<BluetoothGattService*>& AServiceList);

    // "STOC": the waiting panel on the press, the stock download on the tap.
    void Button4MouseDown();
    void Button4Click();
    void StockDownloadApply(StockDownload& download);
    // True while a "STOC" download has not yet applied its result.
    bool StockDownloadRunning() const { return stockDownloads_ > 0; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormResize() override;
    void FormClose() override;

private:
    void LayOutButtons();
    void RunStartupWork();
    void StartDownload(bool startup);
    void EndDownload();
    void StartupDownloadApply(const ReferenceDownload& download);
    void NewOrderDownloadApply(const ReferenceDownload& download);
    void ShowDownloadFailure();
    void ConnectPrinterLink();
    void ServePrintLookup(bool& lookupFlag, bool& readyFlag,
                          const QList<BluetoothLEDevice*>& devices);
    void PrintOnPrinterService(const QList<BluetoothGattService*>& services);
    // Start-up work asked for during a download, once that download has applied.
    void RunWaitingStartupWork();
    bool IsOnTop() const;
    void EndWaitingPanel();
    void ConnectStockButton();
    void Button4PressEnded();

    void ConnectScannerLink();
    void MatchScanner(const QList<BluetoothLEDevice*>& devices);
    void RequestScannerServices();
    void ScannerTailTimedOut();
    // The outcome of a subscription to the scanner's codes; status -1: no answer in time.
    void ScannerSubscribed(BluetoothGattCharacteristic* characteristic, int status);
    void HandScannedCode(const QString& code);

    std::unique_ptr<ScannedCodeStream> scannedCodes_;
    QTimer* scanTailTimer_ = nullptr;
    QTimer* subscriptionLimit_ = nullptr;                // a subscription not yet answered
    BluetoothGattCharacteristic* subscribing_ = nullptr; // its characteristic
    bool downloadRunning_ = false;
    bool startupWaiting_ = false;
    int stockDownloads_ = 0;         // started and not yet applied
    bool stockPressPending_ = false; // "STOC" pressed, its tap not come
};

extern TForm1* Form1;
