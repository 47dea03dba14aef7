// The demo's simulated devices window: the printer's file and pane, drops, scanner packets.
#include "SimulatedDevicesWindow.h"
#include "support/AppFixture.h"

#include "common/GatewayExchange.h"
#include "history/Unit4.h"
#include "orders/LabelPrinter.h"
#include "orders/OrderTicket.h"
#include "orders/SendOrder.h"
#include "orders/TicketPrinter.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "state/AppState.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "support/QStringPrint.h"

namespace {

const QString kNotFound = QString::fromUtf8(kPrinterNotFound);

QByteArray PrinterLog() {
    QFile log(SimulatedDevicesWindow::PrinterLogPath());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QByteArray Joined(const std::vector<QByteArray>& labels) {
    QByteArray joined;
    for (const QByteArray& label : labels)
        joined += label;
    return joined;
}

// The order list's visible grid; made here while the list form has none of its own.
StringGrid* ListGrid() {
    StringGrid* grid = Form4->findChild<StringGrid*>("StringGrid1");
    return grid ? grid : Grid("StringGrid1", Form4);
}

// One visible order-list row for the document; column 8 says "0".
void ListOrder(const std::string& docId) {
    StringTable rows(13, 0);
    std::vector<QString> row(13);
    row[0] = "ZUDA-" + QString::fromStdString(docId);
    row[8] = "0";
    row[10] = QString::fromStdString(docId);
    rows.AppendRow(row);
    ListGrid()->SetTable(rows);
}

QString ListedPrinted() {
    return ListGrid()->Cells(8, 0);
}

// The "Simulated devices" window over the demo devices, as the demo shows it; the application
// starts when a test says so.
class DemoWindowTest : public AppFixture {
protected:
    void SetUp() override {
        settings["IdentPrint"] = SimulatedDevices::DemoPrinterIdentifier;
        settings["numePrint"] = "DEMO-PRINTER";
        window = std::make_unique<SimulatedDevicesWindow>(devices.get());
        window->show();
    }
    void TearDown() override {
        TearDownApplication();
        window.reset();
    }

    void StartDemo() {
        StartApplication();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
        ASSERT_TRUE(Form1->ZPrinterDevice_F1);
    }

    template <class Control> Control* Find(const char* name) const {
        return window->findChild<Control*>(name);
    }
    SimulatedDevice* PrinterDevice() const {
        return devices->Find(SimulatedDevices::DemoPrinterIdentifier);
    }
    SimulatedDevice* ScannerDevice() const {
        return devices->Find(SimulatedDevices::DemoScannerIdentifier);
    }

    std::unique_ptr<SimulatedDevicesWindow> window;
};

// The demo as an agent meets it: the stored demo printer, the "Simulated devices" window.
class DemoPrinterTest : public DemoWindowTest {
protected:
    void SetUp() override {
        DemoWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDemo());
    }

    void SendAnOrder() {
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        Form3->ComboEdit1->SetItemIndex(0);
        QString left;
        for (const SampleProduct& p : gateway.Data().products)
            if (p.side == "L" && left.isEmpty())
                left = QString::fromStdString(p.itemId);
        StringTable lines(6, 0);
        lines.AppendRow({left, "", "1", "Stang", "0", "0"});
        Form3->StringGrid1->SetTable(lines);
        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return Form3->Button9->isEnabled(); }));
        ASSERT_TRUE(WaitForPrint());
    }

    // Waits until the print raised has been served, one way or the other: its ticket written
    // or given up, and its printed mark answered.
    static bool WaitForPrint() {
        if (!QTest::qWaitFor(
                [] {
                    const AppState& app = App();
                    return !app.NewOrderPrintLookup && !app.NewOrderPrintReady &&
                           !app.DetailsPrintLookup && !app.DetailsPrintReady &&
                           !Form1->BluetoothLE1->IsDiscovering() &&
                           !(Form3->Tickets() && Form3->Tickets()->Busy());
                },
                ScaledMs(10000)))
            return false;
        WaitForTasks();
        return true;
    }

    // Prints an order as a reprint from its details does, with the gateway's print rows.
    void Reprint(const SampleOrder& order, const QByteArray& rows) {
        AppState& app = App();
        app.PrintReplyStream = rows;
        app.PrintDocId = QString::fromStdString(order.docId);
        app.PrintSiteId = QString::fromStdString(order.siteId);
        app.PrintMontaj = false;
        Form1->RaisePrintRequest(app.DetailsPrintReady, app.DetailsPrintLookup);
        ASSERT_TRUE(WaitForPrint());
    }

    QByteArray PrintRows(const SampleOrder& order) {
        GatewayExchange exchange(QString::fromStdString(gateway.Address()));
        return QByteArray::fromStdString(exchange.Post(PrintFields(
            QString::fromStdString(order.docId), QString::fromStdString(order.siteId))));
    }
    // The labels of a ticket without fitting, as the orders here are printed.
    static std::vector<QByteArray> Ticket(const QByteArray& rows) {
        const auto labels =
            OrderTicket(std::string_view(rows.constData(), size_t(rows.size())), false);
        return labels ? *labels : std::vector<QByteArray>{};
    }
    bool Printed(const std::string& docId) const {
        for (const SampleOrder& order : gateway.Data().orders)
            if (order.docId == docId)
                return order.printed;
        ADD_FAILURE() << "no order " << docId;
        return false;
    }
    size_t Marks() const { return gateway.RequestsFor("id=printat").size(); }
};

} // namespace

TEST_F(DemoPrinterTest, ASentOrderAppendsItsTicketToThePrinterFile) {
    const QByteArray before = "earlier tickets\n";
    {
        QFile log(SimulatedDevicesWindow::PrinterLogPath());
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(before);
    }
    ASSERT_NO_FATAL_FAILURE(SendAnOrder());

    const std::vector<QByteArray> labels = Ticket(PrintRows(gateway.Data().orders.back()));
    ASSERT_FALSE(labels.empty());
    const QByteArray ticket = Joined(labels);
    // It came in pieces, more than one a label.
    EXPECT_GT(devices->DemoPrinter()->Writes().size(), qsizetype(labels.size()));
    EXPECT_EQ(PrinterLog(), before + ticket);
    auto* output = Find<QPlainTextEdit>("PrinterOutput");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->toPlainText(), QString::fromUtf8(ticket));
    EXPECT_EQ(Marks(), 1u);
    EXPECT_TRUE(gateway.Data().orders.back().printed);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(DemoPrinterTest, WithWritesFailingTheFileStaysAndTheAgentIsTold) {
    auto* writesFail = Find<QCheckBox>("WritesFail");
    auto* printerOn = Find<QCheckBox>("PrinterOn");
    ASSERT_TRUE(writesFail && printerOn);
    EXPECT_EQ(writesFail->text(), "Writes fail");
    EXPECT_FALSE(writesFail->isChecked());
    EXPECT_EQ(printerOn->text(), "Printer on");
    EXPECT_TRUE(printerOn->isChecked());
    QTest::mouseClick(writesFail, Qt::LeftButton);
    ASSERT_TRUE(writesFail->isChecked());

    ASSERT_NO_FATAL_FAILURE(SendAnOrder());

    EXPECT_TRUE(PrinterLog().isEmpty());
    EXPECT_TRUE(Find<QPlainTextEdit>("PrinterOutput")->toPlainText().isEmpty());
    EXPECT_EQ(Marks(), 0u);
    EXPECT_FALSE(gateway.Data().orders.back().printed);
    EXPECT_EQ(OpenMessages(), QStringList{kNotFound});
}

TEST_F(DemoPrinterTest, PrinterSwitchedOffIsMissingFromSearchesAndPrintsNothing) {
    auto* printerOn = Find<QCheckBox>("PrinterOn");
    ASSERT_TRUE(printerOn);
    QTest::mouseClick(printerOn, Qt::LeftButton);
    ASSERT_FALSE(printerOn->isChecked());

    ASSERT_NO_FATAL_FAILURE(SendAnOrder());
    EXPECT_TRUE(PrinterLog().isEmpty());
    EXPECT_TRUE(OpenMessages().isEmpty()); // the known printer just gives no services

    Form1->BluetoothLE1->DiscoverDevices(10);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
    for (const BluetoothLEDevice* device : Form1->BluetoothLE1->DiscoveredDevices())
        EXPECT_NE(device->Identifier(), SimulatedDevices::DemoPrinterIdentifier);
}

TEST_F(DemoPrinterTest, TheDropCountFollowsTheSpinBoxWhileChecked) {
    auto* dropsAfter = Find<QCheckBox>("PrinterDropsAfter");
    auto* labels = Find<QSpinBox>("PrinterDropLabels");
    ASSERT_TRUE(dropsAfter && labels);
    EXPECT_EQ(dropsAfter->text(), "Printer drops after");
    EXPECT_EQ(dropsAfter->accessibleName(), "Printer drops after");
    EXPECT_FALSE(labels->accessibleName().isEmpty());
    EXPECT_FALSE(dropsAfter->isChecked());
    EXPECT_EQ(labels->value(), 1);
    EXPECT_EQ(labels->text(), "1 label");
    EXPECT_EQ(PrinterDevice()->DropAfterLabels(), 0);

    labels->setValue(3);
    EXPECT_EQ(labels->text(), "3 labels");
    EXPECT_EQ(PrinterDevice()->DropAfterLabels(), 0);
    QTest::mouseClick(dropsAfter, Qt::LeftButton);
    EXPECT_EQ(PrinterDevice()->DropAfterLabels(), 3);
    labels->setValue(1);
    EXPECT_EQ(PrinterDevice()->DropAfterLabels(), 1);
    QTest::mouseClick(dropsAfter, Qt::LeftButton);
    EXPECT_EQ(PrinterDevice()->DropAfterLabels(), 0);
}

TEST_F(DemoPrinterTest, APrinterDroppingAfterALabelGetsTheHeaderOnlyUntilCleared) {
    auto* dropsAfter = Find<QCheckBox>("PrinterDropsAfter");
    ASSERT_TRUE(dropsAfter);
    QTest::mouseClick(dropsAfter, Qt::LeftButton); // after 1 label, the default
    ASSERT_EQ(PrinterDevice()->DropAfterLabels(), 1);
    const std::vector<SampleOrder> orders = gateway.Data().orders;
    const auto unprinted =
        std::ranges::find_if(orders, [](const SampleOrder& o) { return !o.printed; });
    ASSERT_NE(unprinted, orders.end());
    const SampleOrder order = *unprinted;
    const QByteArray rows = PrintRows(order);
    const std::vector<QByteArray> labels = Ticket(rows);
    ASSERT_GT(labels.size(), 1u);
    ListOrder(order.docId);

    ASSERT_NO_FATAL_FAILURE(Reprint(order, rows));

    EXPECT_EQ(OpenMessages(), QStringList{kNotFound});
    EXPECT_EQ(PrinterLog(), labels[0]);
    EXPECT_EQ(Marks(), 0u);
    EXPECT_EQ(ListedPrinted(), "0");
    EXPECT_FALSE(Printed(order.docId));

    CloseAllMessages();
    QTest::mouseClick(dropsAfter, Qt::LeftButton);
    ASSERT_EQ(PrinterDevice()->DropAfterLabels(), 0);
    ASSERT_NO_FATAL_FAILURE(Reprint(order, rows));

    EXPECT_EQ(PrinterLog(), labels[0] + Joined(labels));
    EXPECT_EQ(Marks(), 1u);
    EXPECT_EQ(ListedPrinted(), "1");
    EXPECT_TRUE(Printed(order.docId));
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(DemoWindowTest, ThePrinterPaneAndFileTakeThePiecesWholeAndInOrder) {
    // "ă" split between two pieces, as a cut at the packet size may leave it.
    const QByteArray text = QStringLiteral("T 4 0 5 5 Lentilă ușoară\nPRINT\n\n").toUtf8();
    const qsizetype split = text.indexOf("\xC4\x83") + 1;
    const QList<QByteArray> pieces{text.left(split), text.mid(split, 7), text.mid(split + 7)};
    for (const QByteArray& piece : pieces)
        devices->DemoPrinter()->RecordWrite(piece);

    EXPECT_EQ(PrinterLog(), text);
    auto* output = Find<QPlainTextEdit>("PrinterOutput");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->toPlainText(), QString::fromUtf8(text));
}

TEST_F(DemoWindowTest, AScanGoesOutInPacketsOfTheScannersMtuLessThree) {
    auto* code = Find<QLineEdit>("ScannerCode");
    auto* scan = Find<QPushButton>("Scan");
    ASSERT_TRUE(code && scan);
    const QString typed = QStringLiteral("5940001112223-ABCDEFGHIJKLMNOPQRSTUVWXYZ"); // 40 bytes
    const struct {
        int mtu;
        std::vector<qsizetype> packets;
    } cases[] = {{23, {20, 20, 2}}, {40, {37, 5}}, {185, {42}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mtu);
        ScannerDevice()->SetMtu(c.mtu);
        QSignalSpy notified(devices->DemoScanner(), &SimulatedCharacteristic::Notified);
        code->setText(typed);
        QTest::mouseClick(scan, Qt::LeftButton);
        std::vector<qsizetype> sizes;
        QByteArray joined;
        for (const QList<QVariant>& packet : notified) {
            sizes.push_back(packet[0].toByteArray().size());
            joined += packet[0].toByteArray();
        }
        EXPECT_EQ(sizes, c.packets);
        EXPECT_EQ(joined, typed.toUtf8() + "\r\n");
    }
}

TEST_F(DemoWindowTest, AScannerFailingItsFirstConnectionIsSubscribedAtTheRetry) {
    auto* fails = Find<QPushButton>("ScannerFailsNextConnection");
    auto* code = Find<QLineEdit>("ScannerCode");
    auto* scan = Find<QPushButton>("Scan");
    ASSERT_TRUE(fails && code && scan);
    EXPECT_EQ(fails->text(), "Scanner fails next connection");
    EXPECT_EQ(fails->accessibleName(), "Scanner fails next connection");
    QTest::mouseClick(fails, Qt::LeftButton);

    StartApplication();
    // Reconnection attempts every few milliseconds rather than every second.
    Form1->Timer2->setInterval(20);
    std::vector<qsizetype> reports; // the services of each report on the scanner
    QObject scope;
    QObject::connect(Form1->BluetoothLE2, &BluetoothLE::OnEndDiscoverServices, &scope,
                     [&](BluetoothLEDevice*, const QList<BluetoothGattService*>& services) {
                         reports.push_back(services.size());
                     });
    QSignalSpy values(Form1->BluetoothLE2, &BluetoothLE::OnCharacteristicRead);
    ASSERT_TRUE(WaitForStartup());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() >= 2 && !Form1->Timer2->isActive(); },
                                ScaledMs(5000)));
    EXPECT_EQ(reports.front(), 0); // the failed connection
    EXPECT_GT(reports.back(), 0);
    ASSERT_TRUE(Form1->BarCodeDevice);
    EXPECT_TRUE(Form1->BarCodeDevice->Connected());

    code->setText(QStringLiteral("5940001112223"));
    QTest::mouseClick(scan, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return values.count() == 1; }));
    EXPECT_TRUE(OpenMessages().isEmpty());
}
