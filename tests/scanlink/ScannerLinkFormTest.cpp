// The scanner link in the forms: subscribing, scans into the order, reconnecting, demo scans.
#include "support/AppFixture.h"
#include "tools/harness/GatewayProcess.h"

#include "SimulatedDevicesWindow.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/QtBluetoothBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "state/AppState.h"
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

#include <ostream>
#include <vector>

#include "support/QStringPrint.h"

namespace {

const QString kNoScanner = "Nu este setat BarCode Scanner, mergi la setari...";
const QString kReadError = "Error reading Characteristic : 3";
// What the barcode entry says of an empty code.
const QString kEmptyCodeNotFound = "Produsul cu BarCode-ul scanat nu a fost gasit...\n";

std::vector<QString> Row(const StringGrid* grid, int row) {
    return grid->Table().Row(row);
}

// The link's limit on a subscription waiting for the scanner's answer.
QTimer* SubscriptionLimit() {
    return Form1->findChild<QTimer*>("SubscriptionLimit", Qt::FindDirectChildrenOnly);
}

// The link holds a subscription the scanner confirmed: connected, no subscription waiting for its
// answer and no reconnection under way.
bool Subscribed() {
    const BluetoothLEDevice* scanner = Form1->BarCodeDevice;
    const QTimer* limit = SubscriptionLimit();
    return scanner && scanner->Connected() && limit && !limit->isActive() &&
           !Form1->Timer2->isActive();
}

// A row of the catalogue reply: the item, its name and barcode, three in stock, no side.
void AddProduct(JsonRows& rows, const char* item, const char* name, const QByteArray& barcode) {
    rows.Row()
        .Text(item)
        .Text("LM")
        .Text(name)
        .Text("")
        .Text(barcode.toStdString())
        .Number("3.000")
        .Text("");
}

} // namespace

class ScannerLinkTest : public AppFixture {
protected:
    void Start() {
        StartApplication();
        // Reconnection attempts every few milliseconds rather than every second.
        Form1->Timer2->setInterval(20);
        ASSERT_TRUE(WaitForStartup());
    }

    // Started with the scanner subscribed, so a scan dropped later is dropped by the link, not
    // by a radio still subscribing.
    void StartSubscribed() {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(WaitForSubscription());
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

    // Waits for a confirmed subscription, after more than `before` reports of the scanner's
    // services when a spy counts them. A stopped reconnection alone is no proof: the first
    // match stops it before the scanner has answered the subscription.
    static bool WaitForSubscription() { return QTest::qWaitFor(Subscribed, ScaledMs(5000)); }
    static bool WaitForSubscription(QSignalSpy& services, qsizetype before = 0) {
        return QTest::qWaitFor([&] { return services.count() > before && Subscribed(); },
                               ScaledMs(5000));
    }

    void Scan(const QString& code) { devices->DemoScanner()->NotifyValue(code.toUtf8() + "\r\n"); }

    // The order rows once a scan had time to arrive (and any second copy of it too); a dropped
    // scan lets the wait run out.
    int RowsAfterScan(int expected) {
        (void)QTest::qWaitFor([&] { return Form3->StringGrid1->RowCount() >= expected; },
                              ScaledMs(500));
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

    // A new order with a shop chosen, and the first product scanned into it as its one line.
    void OrderAndScanTheFirstProduct() {
        ASSERT_NO_FATAL_FAILURE(OpenOrder());
        Scan(Barcode(0));
        ASSERT_EQ(RowsAfterScan(1), 1);
        EXPECT_EQ(Row(Form3->StringGrid1, 0)[0], ItemId(0));
        EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
        EXPECT_TRUE(OpenMessages().isEmpty());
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
    ASSERT_NO_FATAL_FAILURE(OrderAndScanTheFirstProduct());
    // The order grid's widths follow its cells.
    EXPECT_EQ(Form3->StringGrid1->ColWidth(1), 12 * int(gateway.Data().products[0].name.size()));
}

TEST_F(ScannerLinkTest, CodesBeforeAShopIsChosenAreDropped) {
    ASSERT_NO_FATAL_FAILURE(StartSubscribed());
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
    ASSERT_NO_FATAL_FAILURE(StartSubscribed());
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
    ASSERT_NO_FATAL_FAILURE(StartSubscribed());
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

// The tables the look-up reads are refilled meanwhile; the order under way is not over.
TEST_F(ScannerLinkTest, ScansDuringTheStartupDownloadAfterASaveAreDroppedAndLaterOnesAdded) {
    ASSERT_NO_FATAL_FAILURE(StartSubscribed());
    OpenOrder();
    Scan(Barcode(0));
    ASSERT_EQ(RowsAfterScan(1), 1);
    // The download from a gateway of its own: ThreadSanitizer then sees a read of the tables.
    ASSERT_TRUE(UseGatewayProcess());
    ASSERT_TRUE(process->Hold("id=produs"));
    App().RunStartupOnShow = true; // as a settings save leaves it
    Form3->Button5->click();       // the menu shows again and runs the start-up work
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->HeldCount() == 1; }, ScaledMs(5000)));
    Scan(Barcode(0));
    Scan(Barcode(1));
    QTest::qWait(60);
    ASSERT_TRUE(process->ReleaseHeld());
    ASSERT_TRUE(WaitForStartup());
    ASSERT_EQ(Form3->StringGrid1->RowCount(), 1); // nothing was kept for after the download
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "1");
    EXPECT_FALSE(Form3->IsShown());

    Scan(Barcode(0));
    Scan(Barcode(1));
    ASSERT_EQ(RowsAfterScan(2), 2);
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[0], ItemId(0));
    EXPECT_EQ(Row(Form3->StringGrid1, 0)[2], "2");
    EXPECT_EQ(Row(Form3->StringGrid1, 1)[0], ItemId(1));
    EXPECT_EQ(Row(Form3->StringGrid1, 1)[2], "1");
    EXPECT_TRUE(App().ScanToNewOrder);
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
    EXPECT_FALSE(SubscriptionLimit()->isActive());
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

// On a link of a larger MTU the scanner fills packets of that size: a code split at the link's
// packet size, or at 20 bytes, is one code, and its short last packet ends it.
TEST_F(ScannerLinkTest, ACodeSplitAtTheLinksPacketSizeIsOneCode) {
    const QByteArray longCode = "LNS-2024-000123-ABCDEFGHIJ-XYZ";
    JsonRows rows;
    AddProduct(rows, "7002", "Lentila 1.67 Blue", longCode);
    gateway.SetReply("id=produs", {.body = rows.Finish()});
    devices->Find(SimulatedDevices::DemoScannerIdentifier)->SetMtu(26); // 23-byte packets
    ASSERT_NO_FATAL_FAILURE(StartSubscribed());
    OpenOrder();
    SimulatedCharacteristic* scanner = devices->DemoScanner();

    // Each piece alone is part of the barcode, so a piece taken for a code adds a line too.
    for (const int packet : {23, 20}) {
        SCOPED_TRACE(packet);
        const QString before = Form3->StringGrid1->Cells(2, 0);
        scanner->NotifyValue(longCode.left(packet));
        scanner->NotifyValue(longCode.mid(packet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form3->StringGrid1->Cells(2, 0) != before; },
                                    ScaledMs(500)));
        QTest::qWait(40); // a second look-up would come now
        EXPECT_EQ(Form3->StringGrid1->Cells(2, 0),
                  QString::number(before.isEmpty() ? 1 : before.toInt() + 1));
    }
    EXPECT_EQ(Form3->StringGrid1->RowCount(), 1);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

namespace {

// One notification of the scanner: its value, and a status other than 0 for one that came with
// an error (its value is lost).
struct Notification {
    QByteArray value;
    int status = 0;
};
const Notification kLost{{}, 3};

// The barcodes of the first three products.
using Barcodes = std::vector<QByteArray>;

struct NotificationCase {
    const char* name;
    std::vector<Notification> (*notifications)(const Barcodes& codes);
    std::vector<int> lines; // the products of the order's lines, each once, in order
    QStringList messages;
};
void PrintTo(const NotificationCase& c, std::ostream* out) {
    *out << c.name;
}

// The look-up finds a piece of a barcode too (it matches part of a product's codes), so a code
// cut in two would show as an extra line.
const NotificationCase kNotificationCases[] = {
    {"TheLfOfCrLfInAPacketOfItsOwn",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[0] + "\r"}, {"\n"}, {c[1] + "\r"}, {"\n"}};
     },
     {0, 1},
     {}},
    {"AnEmptyNotificationIsAnEmptyCode",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{""}, {c[1]}};
     },
     {1},
     {kEmptyCodeNotFound}},
    {"ALoneNulIsAnEmptyCode",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[2] + "\r\n"}, {QByteArray(1, '\0')}, {c[1] + "\r\n"}};
     },
     {2, 1},
     {kEmptyCodeNotFound}},
    {"ShortNotificationsAreWholeCodes",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[0]}, {c[1]}, {c[2]}};
     },
     {0, 1, 2},
     {}},
    {"NulTerminatedCodes",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[0] + '\0'}, {c[1] + '\0'}};
     },
     {0, 1},
     {}},
    {"ANulEndsTheCodeOfAScannerThatEndsCodesWithCrLf",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[2] + "\r\n"}, {c[0] + '\0'}, {c[1] + "\r\n"}};
     },
     {2, 0, 1},
     {}},

    // Read errors: the code a lost notification cut is skipped to its end.
    {"ALostPieceOfACrLfCode",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[2] + "\r\n"}, {c[0].left(6)}, kLost, {c[0].mid(6) + "\r\n"}, {c[1] + "\r\n"}};
     },
     {2, 1},
     {kReadError}},
    {"ALostPieceAfterAFullPacket",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{QByteArray(20, 'Z')}, kLost, {"ZZZZ"}, {c[1]}};
     },
     {1},
     {kReadError}},
    {"ALostNotificationWithNothingInProgress",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {kLost, {c[1]}};
     },
     {1},
     {kReadError}},
    {"ALostNotificationBetweenCrLfCodes",
     [](const Barcodes& c) -> std::vector<Notification> {
         return {{c[2] + "\r\n"}, kLost, {c[1] + "\r\n"}};
     },
     {2, 1},
     {kReadError}},
};

} // namespace

class ScannerNotificationTest : public ScannerLinkTest,
                                public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(ScannerNotificationTest, GiveTheOrdersLinesAndMessages) {
    ASSERT_NO_FATAL_FAILURE(StartSubscribed());
    OpenOrder();
    const NotificationCase& c = GetParam();
    for (const Notification& notification :
         c.notifications({Barcode(0).toUtf8(), Barcode(1).toUtf8(), Barcode(2).toUtf8()}))
        devices->DemoScanner()->NotifyValue(notification.value, notification.status);

    const int lines = int(c.lines.size());
    ASSERT_EQ(RowsAfterScan(lines), lines);
    for (int line = 0; line < lines; ++line) {
        EXPECT_EQ(Row(Form3->StringGrid1, line)[0], ItemId(c.lines[line])) << line;
        EXPECT_EQ(Row(Form3->StringGrid1, line)[2], "1") << line;
    }
    EXPECT_EQ(OpenMessages(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerNotificationTest, ::testing::ValuesIn(kNotificationCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Misbehaviour of the scanner's first connection, arranged once the forms exist and before the
// start-up search has found the scanner.
struct Mishap {
    const char* name;
    void (*arrange)(SimulatedDevices& devices, SimulatedDevice& scanner);
};
void PrintTo(const Mishap& mishap, std::ostream* out) {
    *out << mishap.name;
}

const Mishap kMishaps[] = {
    {"AFailedConnection",
     [](SimulatedDevices&, SimulatedDevice& scanner) { scanner.SetConnectionFailures(1); }},
    {"AnUnansweredConnection",
     [](SimulatedDevices&, SimulatedDevice& scanner) { scanner.SetUnansweredConnections(1); }},
    {"AnUnansweredServiceDiscovery",
     [](SimulatedDevices&, SimulatedDevice& scanner) { scanner.SetUnansweredDiscoveries(1); }},
    {"ARefusedSubscription",
     [](SimulatedDevices&, SimulatedDevice& scanner) { scanner.SetRefusedSubscriptions(1); }},
    // The first answer would come long after the limit; once the link gives up, answers are quick.
    {"AnUnansweredSubscription",
     [](SimulatedDevices& devices, SimulatedDevice&) {
         devices.SetWriteDelay(ScaledMs(60000));
         QObject::connect(SubscriptionLimit(), &QTimer::timeout, &devices,
                          [&devices] { devices.SetWriteDelay(2); });
     }},
    // The link drops once the services are known, while the subscription waits for its answer.
    {"ALinkLostBeforeTheSubscriptionIsAnswered",
     [](SimulatedDevices&, SimulatedDevice& scanner) {
         QObject::connect(
             Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices, &scanner,
             [&scanner, dropped = false](BluetoothLEDevice*,
                                         const QList<BluetoothGattService*>& services) mutable {
                 if (dropped || services.isEmpty())
                     return;
                 dropped = true;
                 scanner.Disconnect();
             });
     }},
};

} // namespace

class ScannerMishapTest : public ScannerLinkTest, public ::testing::WithParamInterface<Mishap> {};

// The radio answers through the event loop with its delays; the link asks the scanner it found
// again, a reconnection tick later, without a new search.
TEST_P(ScannerMishapTest, TheFoundScannerIsSubscribedOnALaterAttemptAndItsScansArrive) {
    devices->SetRequestLimitMs(ScaledMs(300));
    StartApplication();
    Form1->Timer2->setInterval(20);
    QSignalSpy services(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices);
    QSignalSpy searches(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverDevices);
    GetParam().arrange(*devices, *devices->Find(SimulatedDevices::DemoScannerIdentifier));
    ASSERT_TRUE(WaitForStartup());

    ASSERT_TRUE(WaitForSubscription(services, 1)); // the spoiled attempt and a later one
    EXPECT_EQ(searches.count(), 1);                // the start-up search alone
    EXPECT_EQ(Form1->BarCodeDevice->Identifier(), SimulatedDevices::DemoScannerIdentifier);
    ASSERT_NO_FATAL_FAILURE(OrderAndScanTheFirstProduct());
}

INSTANTIATE_TEST_SUITE_P(Table, ScannerMishapTest, ::testing::ValuesIn(kMishaps),
                         [](const auto& info) { return std::string(info.param.name); });
