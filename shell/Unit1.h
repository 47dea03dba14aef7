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

    QPushButton* Button1;       // "Comanda Noua"
    QPushButton* Button2;       // "Vizualizare Comenzi"
    QPushButton* Button3;       // "Setari"
    QPushButton* Button4;       // "STOC"
    QFrame* Panel2;             // the waiting panel
    QLabel* Label1;             // "Asteptati..."
    QProgressBar* ProgressBar1; // the waiting bar
    QTimer* Timer1;             // 250 ms: steps the waiting bar
    QTimer* Timer2;             // 1 s: the scanner's reconnection

    BluetoothLE* BluetoothLE1;                      // the printer's component
    BluetoothLE* BluetoothLE2;                      // the scanner's component
    BluetoothLEDevice* ZPrinterDevice_F1 = nullptr; // the printer, once a search found it
    BluetoothLEDevice* BarCodeDevice = nullptr;     // the scanner, once a search found it
    TFormPositioningActivator* PositioningActivator = nullptr; // made at the form's creation

    void Button1Click(); // "Comanda Noua" tapped
    // "Setari": reloads part of the settings form and asks for the settings password.
    void Button3Click();
    // The password prompt's close handler; agentId is the stored agent "Setari" read.
    void AdminPasswordCheck(bool ok, const QString& entered, const QString& agentId);
    // Opens the order list on today's orders.
    void Button2Click(); // "Vizualizare Comenzi" tapped
    void Timer1Timer();  // one step of the waiting bar, which the panel makes on each tick
    void Timer2Timer();  // Timer2 ticked: looks for the scanner again
    // No button of the menu raises these three; each shows one of the menu's buttons.
    void Button5Click();  // shows "Comanda Noua"
    void Button8Click();  // shows "Vizualizare Comenzi"
    void Button10Click(); // shows "Setari"
    // Empty on purpose: nothing raises them either.
    void Button6Click();
    void ComboEdit1Change();
    void FormActivate();

    // How long each scanner search lasts.
    static constexpr int kScannerSearchMs = 4000;
    // The scanner link: reconnection, the scanner's search results, its subscription and its
    // codes.
    // BluetoothLE2's search ended: looks for the scanner, fills the settings' choice.
    void BluetoothLE2EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList);
    // The scanner's services listed: subscribes to its codes.
    void BluetoothLE2EndDiscoverServices(const QList<BluetoothGattService*>& AServiceList);
    void BluetoothLE2Disconnect(); // the scanner's link dropped
    // A notification from the scanner: a piece of the codes it read.
    void BluetoothLE2CharacteristicRead(BluetoothGattCharacteristic* ACharacteristic, int status);

    void RuleazaFirst();  // the start-up reference download
    void LoadOrderForm(); // the reference download of "Comanda Noua"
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
    // BluetoothLE1's search ended: looks for the printer, fills the settings' choice.
    void BluetoothLE1EndDiscoverDevices(const QList<BluetoothLEDevice*>& ADeviceList);
    // The printer's services listed: prints a raised request.
    void BluetoothLE1EndDiscoverServices(const QList<BluetoothGattService*>& AServiceList);

    // "STOC": the waiting panel on the press, the stock download on the tap.
    void Button4MouseDown();
    void Button4Click();
    void StockDownloadApply(StockDownload& download); // a "STOC" download ended
    // True while a "STOC" download has not yet applied its result.
    bool StockDownloadRunning() const { return stockDownloads_ > 0; }

protected:
    void FormCreate() override; // taken in: settings read, buttons captioned
    void FormShow() override;   // on top: the start-up work when it is due
    void FormResize() override; // lays out the buttons
    void FormClose() override;  // empty on purpose

private:
    void LayOutButtons();
    void RunStartupWork();
    void StartDownload(bool startup);
    void EndDownload();
    void StartupDownloadApply(const ReferenceDownload& download);  // the start-up one ended
    void NewOrderDownloadApply(const ReferenceDownload& download); // the "Comanda Noua" one ended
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
    void Button4PressEnded(); // "STOC" released

    void ConnectScannerLink();
    void MatchScanner(const QList<BluetoothLEDevice*>& devices);
    void RequestScannerServices();
    void ScannerTailTimedOut(); // scanTailTimer_: a code's tail waited long enough
    // The outcome of a subscription to the scanner's codes; status -1: no answer in time.
    void ScannerSubscribed(BluetoothGattCharacteristic* characteristic, int status);
    void HandScannedCode(const QString& code);

    std::unique_ptr<ScannedCodeStream> scannedCodes_;
    QTimer* scanTailTimer_ = nullptr;     // TailWaitMs, single shot: ends a code with no end mark
    QTimer* subscriptionLimit_ = nullptr; // a subscription not yet answered
    BluetoothGattCharacteristic* subscribing_ = nullptr; // its characteristic
    bool downloadRunning_ = false;
    bool startupWaiting_ = false;
    int stockDownloads_ = 0;         // started and not yet applied
    bool stockPressPending_ = false; // "STOC" pressed, its tap not come
};

extern TForm1* Form1;
