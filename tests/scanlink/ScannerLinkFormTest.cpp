#include "support/AppFixture.h"

#include "SimulatedDevicesWindow.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/QtBluetoothBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/AppState.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "tools/devgateway/JsonRows.h"

#include <QBluetoothLocalDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/QStringPrint.h"

namespace {

const QString kNoScanner = "Nu este setat BarCode Scanner, mergi la setari...";

std::vector<QString> Row(const StringGrid* grid, int row) {
    return grid->Table().Row(row);
}

} // namespace

class ScannerLinkTest : public AppFixture {
protected:
    void Start() {
        StartApplication();
        ASSERT_TRUE(WaitForStartup());
        // Reconnection attempts every few milliseconds rather than every second.
        Form1->Timer2->setInterval(20);
    }

    void OpenOrder(bool chooseShop = true) {
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(Form3->IsShown());
        if (chooseShop) {
            Form3->ComboEdit1->SetItemIndex(0);
            ASSERT_TRUE(App().ScanToNewOrder);
        }
    }

    // Waits until the scanner's services have been reported more than `before` times and the
    // last report left the reconnection stopped: the scanner is subscribed.
    static bool WaitForSubscription(QSignalSpy& services, qsizetype before = 0) {
        return QTest::qWaitFor(
            [&] { return services.count() > before && !Form1->Timer2->isActive(); }, 5000);
    }

    void Scan(const QString& code) { devices->DemoScanner()->NotifyValue(code.toUtf8() + "\r\n"); }

    // The order rows once a scan had time to arrive (and any second copy of it too); a dropped
    // scan lets the wait run out.
    int RowsAfterScan(int expected) {
        (void)QTest::qWaitFor([&] { return Form3->StringGrid1->RowCount() >= expected; }, 500);
        QTest::qWait(40);
        return Form3->StringGrid1->RowCount();
    }

    QString Barcode(int product) const {
        const std::string codes = gateway.Data().products[product].barcodes;
        return QString::fromStdString(codes.substr(0, codes.find(';')));
    }
    QString ItemId(int product) const {
        return QString::fromStdString(gateway.Data().products[product].itemId);
    }
};

TEST_F(ScannerLinkTest, StoredScannerIsSubscribedAndOneScanAddsOne) {
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    ASSERT_TRUE(WaitForStartup());
    ASSERT_TRUE(WaitForSubscription(services));
    ASSERT_NE(Form1->BarCodeDevice, nullptr);
    EXPECT_EQ(Form1->BarCodeDevice->Identifier(), SimulatedDevices::DemoScannerIdentifier);
    EXPECT_FALSE(Form1->Timer2->isActive());
    EXPECT_FALSE(App().ScannerStartupLookup);
    OpenOrder();

    Scan(Barcode(0));
    ASSERT_EQ(RowsAfterScan(1), 1);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[0], ItemId(0));
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
    EXPECT_TRUE(OpenMessages().isEmpty());
    // The order grid's widths follow its cells.
    EXPECT_EQ(Form3->StringGrid1->ColWidth(1), 12 * int(gateway.Data().products[0].name.size()));
}

TEST_F(ScannerLinkTest, CodesBeforeAShopIsChosenAreDropped) {
    Start();
    Scan(Barcode(0)); // on the main menu
    OpenOrder(false);
    Scan(Barcode(0));
    EXPECT_EQ(RowsAfterScan(1), 0);
    EXPECT_TRUE(OpenMessages().isEmpty());
    Form3->ComboEdit1->SetItemIndex(0);
    Scan(Barcode(1));
    ASSERT_EQ(RowsAfterScan(1), 1);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[0], ItemId(1));
}

TEST_F(ScannerLinkTest, AScanClosesThePickListAndEmptiesTheEntryFields) {
    Start();
    OpenOrder();
    QTest::keyClicks(Form3->Edit4, "Lentila");
    ASSERT_TRUE(Form3->StringGrid2->isVisible());
    Form3->StringGrid2->SetSelected(0);
    Form3->Edit1->setText("4");

    Scan(Barcode(2));
    ASSERT_EQ(RowsAfterScan(1), 1);
    EXPECT_FALSE(Form3->StringGrid2->isVisible());
    EXPECT_EQ(Form3->StringGrid2->Selected(), -1);
    EXPECT_TRUE(Form3->Edit4->text().isEmpty());
    EXPECT_TRUE(Form3->Edit1->text().isEmpty());
    EXPECT_TRUE(Form3->Edit4->property("DisableFocusEffect").toBool());
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
}

TEST_F(ScannerLinkTest, AfterIesireScansFillTheHiddenOrderUntilTheNextOpening) {
    Start();
    OpenOrder();
    Form3->Button5->click();
    ASSERT_FALSE(Form3->IsShown());
    Scan(Barcode(3));
    Scan(Barcode(3));
    ASSERT_TRUE(QTest::qWaitFor([] {
        return Form3->StringGrid1->RowCount() == 1 && Form3->StringGrid1->Cells(2, 0) == "2";
    }));
    EXPECT_FALSE(Form3->IsShown());

    OpenOrder(false);
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 0);
    Scan(Barcode(3));
    EXPECT_EQ(RowsAfterScan(1), 0);
}

TEST_F(ScannerLinkTest, ScansDuringTheStartupDownloadAfterASaveAreDropped) {
    Start();
    OpenOrder();
    Scan(Barcode(0));
    ASSERT_EQ(RowsAfterScan(1), 1);
    gateway.SetReply("id=produs", CannedReply{.hold = true, .useOwnReply = true});
    App().RunStartupOnShow = true; // as a settings save leaves it
    Form3->Button5->click();       // the menu shows again and runs the start-up work
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }, 5000));
    Scan(Barcode(0));
    Scan(Barcode(1));
    QTest::qWait(60);
    gateway.ReleaseHeld();
    ASSERT_TRUE(WaitForStartup());
    Scan(Barcode(0));
    EXPECT_EQ(RowsAfterScan(2), 1);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(ScannerLinkTest, ADisconnectedScannerIsSubscribedAgainWithoutASearch) {
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    QSignalSpy searches(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverDevices);
    ASSERT_TRUE(WaitForStartup());
    Form1->Timer2->setInterval(20);
    ASSERT_TRUE(WaitForSubscription(services));
    OpenOrder();
    const qsizetype searchesBefore = searches.count();
    const int discoveriesBefore = devices->DiscoveriesStarted();

    SimulatedDevice* scanner = devices->Find(SimulatedDevices::DemoScannerIdentifier);
    scanner->SetInRange(false);
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Timer2->isActive(); }));
    QTest::qWait(80); // a few attempts while it is away
    EXPECT_TRUE(Form1->Timer2->isActive());
    Scan(Barcode(0));
    EXPECT_EQ(RowsAfterScan(1), 0);

    const qsizetype attempts = services.count();
    scanner->SetInRange(true);
    ASSERT_TRUE(WaitForSubscription(services, attempts));
    Scan(Barcode(0));
    ASSERT_EQ(RowsAfterScan(1), 1);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
    EXPECT_EQ(searches.count(), searchesBefore);
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveriesBefore);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(ScannerLinkTest, SettingsSearchListsTheDevicesAndSubscribesTheStoredScannerAgain) {
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    ASSERT_TRUE(WaitForStartup());
    ASSERT_TRUE(WaitForSubscription(services));
    OpenOrder();

    Form2->Memo1->setPlainText("vechi");
    Form2->Button5->click();
    EXPECT_EQ(Form2->Memo1->toPlainText(), "am inceput cautarea BarCode");
    EXPECT_TRUE(Form2->Timer1->isActive());
    EXPECT_EQ(Form2->ProgressBar1->value(), 0);
    EXPECT_TRUE(App().ScannerSettingsSearch);
    EXPECT_TRUE(ScannerSearchDone);
    ASSERT_TRUE(QTest::qWaitFor([] { return !App().ScannerSettingsSearch; }));
    EXPECT_FALSE(Form2->Timer1->isActive());
    EXPECT_EQ(Form2->ProgressBar1->value(), 100);
    ASSERT_EQ(Form2->ComboBox3->count(), 3);
    EXPECT_EQ(Form2->ComboBox3->itemText(0), "DEMO-PRINTER");
    EXPECT_EQ(Form2->ComboBox3->itemText(1), "DEMO-SCANNER");
    EXPECT_EQ(Form2->ComboBox3->itemText(2), "DEMO-BEACON");
    EXPECT_EQ(Form2->ComboBox3->currentIndex(), -1);
    ASSERT_EQ(Form2->ListedScanners.size(), 3u);
    EXPECT_EQ(Form2->ListedScanners[1].identifier, SimulatedDevices::DemoScannerIdentifier);

    ASSERT_TRUE(WaitForSubscription(services, 1)); // the search found the stored scanner again
    Scan(Barcode(0));
    ASSERT_EQ(RowsAfterScan(1), 1);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(ScannerLinkTest, AnIdentifierDifferingInCaseMatchesNothing) {
    settings["IdentBarCode"] = QString(SimulatedDevices::DemoScannerIdentifier).toLower();
    Start();
    OpenOrder();
    QTest::qWait(100); // several searches end meanwhile
    EXPECT_EQ(Form1->BarCodeDevice, nullptr);
    EXPECT_TRUE(Form1->Timer2->isActive());
    Scan(Barcode(0));
    EXPECT_EQ(RowsAfterScan(1), 0);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(ScannerLinkTest, AScannerNamedBarcodeScannerListensOnAnotherService) {
    settings["numeBarCode"] = "barcode scanner"; // AE30/AE02, which the FFF0 scanner lacks
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    ASSERT_TRUE(WaitForStartup());
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.count() > 0; }));
    OpenOrder();
    EXPECT_NE(Form1->BarCodeDevice, nullptr);
    EXPECT_FALSE(Form1->Timer2->isActive()); // no new attempt until a disconnect
    Scan(Barcode(0));
    EXPECT_EQ(RowsAfterScan(1), 0);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(ScannerLinkTest, WithoutAStoredScannerTheStartupSaysSoOnceAndTheSearchGoesOn) {
    settings.erase("IdentBarCode");
    settings.erase("numeBarCode");
    StartApplication();
    QSignalSpy searches(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverDevices);
    ASSERT_TRUE(WaitForStartup());
    Form1->Timer2->setInterval(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches.count() >= 3; }));
    EXPECT_EQ(OpenMessages(), QStringList{kNoScanner});
    EXPECT_TRUE(Form1->Timer2->isActive());
    EXPECT_EQ(Form1->BarCodeDevice, nullptr);
}

TEST_F(ScannerLinkTest, AReadErrorIsReportedAndLosesTheCodeItCut) {
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    ASSERT_TRUE(WaitForStartup());
    ASSERT_TRUE(WaitForSubscription(services));
    OpenOrder();
    SimulatedCharacteristic* scanner = devices->DemoScanner();
    const QByteArray first = Barcode(0).toUtf8();
    scanner->NotifyValue(first.left(6));
    scanner->NotifyValue({}, 3);
    scanner->NotifyValue(first.mid(6) + "\r\n");
    Scan(Barcode(1));
    ASSERT_EQ(RowsAfterScan(1), 1);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[0], ItemId(1));
    EXPECT_EQ(OpenMessages(), QStringList{"Error reading Characteristic : 3"});
}

TEST_F(ScannerLinkTest, AFailingBluetoothMakesTheReconnectionSilent) {
    devices->SetAvailability(BluetoothLEAvailability::SwitchedOff);
    settings.erase("IdentBarCode");
    Start();
    const QStringList startup = OpenMessages(); // the scanner and printer searches say why
    ASSERT_EQ(startup.size(), 2);
    QTest::qWait(120);
    EXPECT_EQ(OpenMessages(), startup);
    EXPECT_TRUE(Form1->Timer2->isActive());
}

TEST_F(ScannerLinkTest, AScannerLostWithTheAdapterIsAskedForSilently) {
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    ASSERT_TRUE(WaitForStartup());
    Form1->Timer2->setInterval(20);
    ASSERT_TRUE(WaitForSubscription(services));
    devices->Find(SimulatedDevices::DemoScannerIdentifier)->Disconnect();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Timer2->isActive(); }));
    devices->SetAvailability(BluetoothLEAvailability::NoAdapter);
    QTest::qWait(120);
    EXPECT_TRUE(OpenMessages().isEmpty());
    const qsizetype attempts = services.count();
    devices->SetAvailability(BluetoothLEAvailability::Available);
    EXPECT_TRUE(WaitForSubscription(services, attempts));
}

TEST_F(ScannerLinkTest, SettingsSearchWithoutAnAdapterSaysWhy) {
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    scannerBackend = [] { return std::make_unique<QtBluetoothBackend>(); };
    Start();
    CloseAllMessages(); // the start-up search's own report
    Form2->Button5->click();
    EXPECT_EQ(OpenMessages(), QStringList{"nu functioneaza device-ul Bluetooth.... Bluetooth LE "
                                          "is not available: no adapter"});
    EXPECT_FALSE(Form2->Timer1->isActive());
    EXPECT_EQ(Form2->ProgressBar1->value(), 100);
    EXPECT_TRUE(App().ScannerSettingsSearch);
    EXPECT_TRUE(ScannerSearchDone);
    QTest::qWait(60); // the reconnection keeps trying, silently
    EXPECT_EQ(OpenMessages().size(), 1);
}

// The demo's window: its "Scan" sends the code with CR LF in packets of 20 bytes.
TEST_F(ScannerLinkTest, TheDemoWindowScansInPacketsAndSwitchesTheScanner) {
    const QString longCode = "LNS-2024-000123-ABCDEFGHIJ-XYZ";
    ASSERT_EQ(longCode.size(), 30);
    JsonRows rows;
    rows.Row()
        .Text("7001")
        .Text("LM")
        .Text("Lentila 1.6 HMC")
        .Text("")
        .Text("5940001112223")
        .Number("3.000")
        .Text("");
    rows.Row()
        .Text("7002")
        .Text("LM")
        .Text("Lentila 1.67 Blue")
        .Text("")
        .Text(longCode.toStdString())
        .Number("1.000")
        .Text("R");
    gateway.SetReply("id=produs", {.body = rows.Finish()});
    StartApplication();
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    QSignalSpy values(Form1->BluetoothLE2, &BluetoothLE::OnCharacteristicRead);
    ASSERT_TRUE(WaitForStartup());
    Form1->Timer2->setInterval(20);
    ASSERT_TRUE(WaitForSubscription(services));
    OpenOrder();
    SimulatedDevicesWindow window(devices.get());
    auto* code = window.findChild<QLineEdit*>("ScannerCode");
    auto* scan = window.findChild<QPushButton*>("Scan");
    auto* scannerOn = window.findChild<QCheckBox*>("ScannerOn");
    ASSERT_TRUE(code && scan && scannerOn);
    EXPECT_TRUE(scannerOn->isChecked());

    code->setText("5940001112223");
    scan->click();
    code->setText(longCode);
    scan->click();
    ASSERT_EQ(RowsAfterScan(2), 2);
    EXPECT_EQ(values.count(), 3); // 15 bytes, then 20 and 12
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[0], "7001");
    EXPECT_EQ(Row(Form3->StringGrid1, 1)[0], "7002");
    EXPECT_EQ(Row(Form3->StringGrid1, 1)[2], "1");

    scannerOn->setChecked(false);
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Timer2->isActive(); }));
    const qsizetype attempts = services.count();
    scannerOn->setChecked(true);
    ASSERT_TRUE(WaitForSubscription(services, attempts));
    scan->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form3->StringGrid1->Cells(2, 1) == "2"; }));
    EXPECT_TRUE(OpenMessages().isEmpty());
}
