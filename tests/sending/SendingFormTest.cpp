// Sending from the new-order form: failed checks, the wait panel, acceptance, refusal, failures.
#include "support/AppFixture.h"

#include "common/StringTable.h"
#include "orders/OrderChecks.h"
#include "orders/SendOrder.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/Unit1.h"
#include "state/AppState.h"
#include "support/ShortStall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/QStringPrint.h"
#include "support/ShownAsWritten.h"

#include <functional>
#include <new>

using namespace std::chrono_literals;

namespace {

using Line = std::vector<QString>;

// The new-order form, opened from the menu, with a shop chosen and the order lines in its grid.
class SendingFormTest : public AppFixture {
protected:
    void SetUp() override {
        StartApplication();
        ASSERT_TRUE(WaitForDownload());
        // The start-up printer search leaves the component's list of devices behind.
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
        CloseAllMessages(); // no printer is set: the start-up lookup says so
        const SampleData data = gateway.Data();
        for (const SampleProduct& p : data.products) {
            if (p.side == "L" && left.empty())
                left = Line{QString::fromStdString(p.itemId), "", "1", "Stang", "0", "0"};
            if (p.side == "R" && right.empty())
                right = Line{QString::fromStdString(p.itemId), "", "1", "Drept", "1", "0"};
        }
        ASSERT_FALSE(left.empty() || right.empty());
    }

    void OpenWithLines(const std::vector<Line>& lines, bool fitting = false) {
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(Form3->IsShown());
        Form3->ComboEdit1->SetItemIndex(0);
        ASSERT_TRUE(Form3->CheckBox1->isEnabled());
        if (fitting) {
            Form3->CheckBox1->setChecked(true);
            Form3->ComboBox1->setCurrentIndex(Form3->ComboBox1->findText("11.Pinfeel"));
        }
        StringTable table(6, 0);
        for (const Line& line : lines)
            table.AppendRow(line);
        Form3->StringGrid1->SetTable(table);
    }

    static bool OutcomeShown() { return Form3->Button9->isEnabled() || !Form3->IsShown(); }

    // The scanner link holds a subscription the scanner confirmed, so a scan reaches it.
    static bool ScannerSubscribed() {
        const BluetoothLEDevice* scanner = Form1->BarCodeDevice;
        const auto* limit = Form1->findChild<QTimer*>("SubscriptionLimit");
        return scanner && scanner->Connected() && limit && !limit->isActive() &&
               !Form1->Timer2->isActive();
    }

    // Scans the product of a line and waits until the scanner link has handed the code on.
    bool Scan(const Line& line) {
        QString code;
        for (const SampleProduct& p : gateway.Data().products)
            if (QString::fromStdString(p.itemId) == line[0])
                code = QString::fromStdString(p.barcodes.substr(0, p.barcodes.find(';')));
        QSignalSpy reads(Form1->BluetoothLE2, &BluetoothLE::OnCharacteristicRead);
        devices->DemoScanner()->NotifyValue(code.toUtf8() + "\r\n");
        return QTest::qWaitFor([&] { return !reads.isEmpty(); }, ScaledMs(5000));
    }

    static void ExpectResultPanel(const QString& label10, const QString& label12, int width) {
        EXPECT_TRUE(Form3->Panel3->isVisible());
        EXPECT_TRUE(Form3->Button9->isEnabled());
        EXPECT_EQ(Form3->Label10->text(), label10);
        EXPECT_EQ(Form3->Label12->text(), label12);
        EXPECT_EQ(Form3->Panel3->size(), QSize(width, 105));
        EXPECT_EQ(Form3->ProgressBar1->value(), 100);
        EXPECT_FALSE(Form3->Timer2->isActive());
        // The order can no longer be changed or left but through "OK".
        EXPECT_FALSE(Form3->Panel7->isEnabled());
        EXPECT_FALSE(Form3->Panel14->isEnabled());
    }

    // "OK" closes the form, and the next opening starts a new order.
    void ExpectOkClosesAndTheNextOrderStartsEmpty() {
        QTest::mouseClick(Form3->Button9, Qt::LeftButton);
        EXPECT_FALSE(Form3->Panel3->isVisibleTo(Form3));
        EXPECT_FALSE(Form3->IsShown());
        Form1->Button1->click();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(Form3->IsShown());
        EXPECT_EQ(Form3->StringGrid1->RowCount(), 0);
        EXPECT_TRUE(Form3->ComboEdit1->Text().isEmpty());
        EXPECT_TRUE(Form3->Panel7->isEnabled());
        EXPECT_TRUE(Form3->Panel14->isEnabled());
    }

    Line left;
    Line right;
};

} // namespace

TEST_F(SendingFormTest, FailedCheckShowsItsMessageAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenWithLines({left, right}));
    Form3->CheckBox1->setChecked(true); // fitting, and no frame type chosen

    QTest::mouseClick(Form3->Button4, Qt::LeftButton);

    EXPECT_EQ(OpenMessages(), QStringList{kFrameTypeMissing});
    EXPECT_FALSE(Form3->Panel3->isVisible());
    EXPECT_FALSE(Form3->Timer2->isActive());
    EXPECT_TRUE(Form3->Panel7->isEnabled());
    EXPECT_TRUE(Form3->Panel14->isEnabled());
    EXPECT_TRUE(gateway.RequestsFor("idPOST=new").empty());
}

// The screen must hold only what the gateway got: a scan after the checks passed adds nothing,
// while the order goes out, under its outcome and after "OK" until the next order is opened.
TEST_F(SendingFormTest, ScansFromTheSendOnAreDroppedUntilTheNextOrder) {
    ASSERT_TRUE(QTest::qWaitFor(ScannerSubscribed, ScaledMs(5000)));
    ASSERT_NO_FATAL_FAILURE(OpenWithLines({}));
    const auto lines = [] { return Form3->StringGrid1->Table(); };

    // A failed check leaves the order in editing: the scan lands.
    QTest::mouseClick(Form3->Button4, Qt::LeftButton);
    EXPECT_EQ(OpenMessages(), QStringList{kOrderEmpty});
    CloseAllMessages();
    ASSERT_TRUE(Scan(left));
    ASSERT_EQ(lines().RowCount(), 1);
    const StringTable sent = lines();

    gateway.SetReply("idPOST=new", {.hold = true, .useOwnReply = true});
    QTest::mouseClick(Form3->Button4, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }));
    ASSERT_TRUE(Scan(right));
    ASSERT_TRUE(Scan(left));
    EXPECT_EQ(lines(), sent) << "while sending";
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));
    ExpectResultPanel(kOrderAccepted, kPrintDataReady, 350);
    ASSERT_TRUE(Scan(right));
    ASSERT_TRUE(Scan(left));
    EXPECT_EQ(lines(), sent) << "under the outcome";
    EXPECT_TRUE(OpenMessages().isEmpty());
    ASSERT_EQ(gateway.Data().orders.back().lines.size(), 1u);

    QTest::mouseClick(Form3->Button9, Qt::LeftButton);
    ASSERT_TRUE(Scan(right));
    EXPECT_EQ(lines(), sent) << "after OK";
    ASSERT_NO_FATAL_FAILURE(OpenWithLines({}));
    ASSERT_TRUE(Scan(right));
    ASSERT_EQ(lines().RowCount(), 1) << "in the next order";
    EXPECT_EQ(lines().Row(0)[0], right[0]);
}

TEST_F(SendingFormTest, SendShowsTheWaitPanelThenTheAcceptanceAndLooksForThePrinter) {
    Line many = left;
    many[2] = "50";
    ASSERT_NO_FATAL_FAILURE(OpenWithLines({many, right}));
    Form3->StringGrid2->show();
    gateway.SetReply("idPOST=new", {.hold = true, .useOwnReply = true});
    const int discoveries = devices->DiscoveriesStarted();

    QTest::mouseClick(Form3->Button4, Qt::LeftButton);

    EXPECT_TRUE(Form3->Panel3->isVisible());
    EXPECT_EQ(Form3->Label10->text(), kSendingText);
    EXPECT_TRUE(Form3->Label12->text().isEmpty());
    EXPECT_EQ(Form3->Panel3->size(), QSize(310, 105));
    EXPECT_LE((Form3->Panel3->geometry().center() - Form3->rect().center()).manhattanLength(), 2);
    EXPECT_FALSE(Form3->Button9->isEnabled());
    EXPECT_FALSE(Form3->Panel7->isEnabled());
    EXPECT_FALSE(Form3->Panel14->isEnabled());
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{Form3->StringGrid2, Form3->Panel1, Form3->Panel2})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_TRUE(Form3->Timer2->isActive());
    EXPECT_EQ(Form3->ProgressBar1->value(), 0);
    Form3->Timer2Timer();
    EXPECT_EQ(Form3->ProgressBar1->value(), 10);
    Form3->ProgressBar1->setValue(90);
    Form3->Timer2Timer();
    EXPECT_EQ(Form3->ProgressBar1->value(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.HeldCount() == 1; }));
    gateway.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));
    ExpectResultPanel(kOrderAccepted, kPrintDataReady, 350);

    const auto sent = gateway.RequestsFor("idPOST=new");
    ASSERT_EQ(sent.size(), 1u);
    const std::string agent = settings["idAgent"].toStdString();
    EXPECT_TRUE(QString::fromStdString(sent[0].fields[1].second)
                    .contains(QRegularExpression("^ZUDA" + settings["idAgent"] + "[0-9]{14}$")));
    const SampleData data = gateway.Data();
    const SampleOrder& order = data.orders.back();
    EXPECT_EQ(order.orderNo, sent[0].fields[1].second);
    EXPECT_EQ(order.agentId, agent);
    EXPECT_FALSE(order.fitting);
    ASSERT_EQ(order.lines.size(), 2u);
    EXPECT_EQ(order.lines[0].quantity, "50.000");

    const AppState& app = App();
    EXPECT_EQ(app.PrintDocId.toStdString(), order.docId);
    EXPECT_EQ(app.PrintSiteId.toStdString(), order.siteId);
    EXPECT_FALSE(app.PrintReplyStream.isEmpty());
    EXPECT_FALSE(app.PrintMontaj);
    // No printer known yet: a two-second search for it.
    EXPECT_TRUE(app.NewOrderPrintLookup);
    EXPECT_FALSE(app.NewOrderPrintReady);
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries + 1);

    ASSERT_NO_FATAL_FAILURE(ExpectOkClosesAndTheNextOrderStartsEmpty());
}

TEST_F(SendingFormTest, KnownPrinterGetsItsServicesDiscoveredAtOnce) {
    BluetoothLE* component = Form1->BluetoothLE1;
    for (BluetoothLEDevice* device : component->DiscoveredDevices())
        if (device->Identifier() == SimulatedDevices::DemoPrinterIdentifier)
            Form1->ZPrinterDevice_F1 = device;
    ASSERT_TRUE(Form1->ZPrinterDevice_F1);
    ASSERT_NO_FATAL_FAILURE(OpenWithLines({left, right}, true));
    QSignalSpy services(component, &BluetoothLE::OnEndDiscoverServices);
    const int discoveries = devices->DiscoveriesStarted();

    QTest::mouseClick(Form3->Button4, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));

    ExpectResultPanel(kOrderAccepted, kPrintDataReady, 350);
    EXPECT_TRUE(App().PrintMontaj);
    EXPECT_FALSE(App().NewOrderPrintLookup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.count() > 0; }));
    EXPECT_EQ(services.first().at(0).value<BluetoothLEDevice*>(), Form1->ZPrinterDevice_F1);
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
    const SampleData data = gateway.Data();
    EXPECT_TRUE(data.orders.back().fitting);
    EXPECT_EQ(data.orders.back().frameType, "11");
}

TEST_F(SendingFormTest, RefusalShowsTheReasonUntilOk) {
    const struct {
        const char* reply;
        const char* label12;
    } cases[] = {
        {R"([["0","0","Eroare","Client blocat"]])", "Client blocat"},
        {R"([["0","0","Eroare","<h1 style='color:red'>X</h1>"]])", "<h1 style='color:red'>X</h1>"},
        {"[]", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        gateway.SetReply("idPOST=new", {200, c.reply});
        ASSERT_NO_FATAL_FAILURE(OpenWithLines({left}));

        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));

        ExpectResultPanel(kOrderRefused, c.label12, 510);
        EXPECT_TRUE(ShownAsWritten(Form3->Label12));
        EXPECT_FALSE(App().NewOrderPrintLookup || App().NewOrderPrintReady);
        EXPECT_TRUE(gateway.RequestsFor("idPOST=print").empty());
        ASSERT_NO_FATAL_FAILURE(ExpectOkClosesAndTheNextOrderStartsEmpty());
        Form3->Close();
    }
}

TEST_F(SendingFormTest, AcceptedOrderWithoutATicketStillReadsAsSent) {
    const CannedReply prints[] = {{500, R"([["a"]])"}, {200, "[]"}};
    for (const CannedReply& print : prints) {
        SCOPED_TRACE(print.body);
        gateway.SetReply("idPOST=print", print);
        ASSERT_NO_FATAL_FAILURE(OpenWithLines({left}));
        const int discoveries = devices->DiscoveriesStarted();

        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));

        ExpectResultPanel(kOrderAccepted, "", 350);
        EXPECT_FALSE(App().NewOrderPrintLookup || App().NewOrderPrintReady);
        EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
        EXPECT_TRUE(OpenMessages().isEmpty());
        ASSERT_NO_FATAL_FAILURE(ExpectOkClosesAndTheNextOrderStartsEmpty());
        Form3->Close();
    }
}

// The gateway took the order but its reply cannot be read as rows: telling the agent of a
// server failure would have the order sent twice.
TEST_F(SendingFormTest, AcceptedButUnreadableReplyReadsAsSentWithoutATicket) {
    const char* replies[] = {R"(<html><body>[["7","2","Valid"]]</body></html>)", R"([["Valid"]])",
                             R"([["7","2","Valid"],["x",)"};
    App().PrintDocId = "earlier";
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        gateway.ClearRequests();
        gateway.SetReply("idPOST=new", {200, reply});
        ASSERT_NO_FATAL_FAILURE(OpenWithLines({left}));
        const int discoveries = devices->DiscoveriesStarted();

        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(OutcomeShown));

        ExpectResultPanel(kOrderAccepted, "", 350);
        EXPECT_TRUE(gateway.RequestsFor("idPOST=print").empty());
        EXPECT_FALSE(App().NewOrderPrintLookup || App().NewOrderPrintReady);
        EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
        EXPECT_EQ(App().PrintDocId, "earlier");
        EXPECT_TRUE(OpenMessages().isEmpty());
        ASSERT_NO_FATAL_FAILURE(ExpectOkClosesAndTheNextOrderStartsEmpty());
        Form3->Close();
    }
}

TEST_F(SendingFormTest, TransportFailureClosesTheFormWithTheServerMessage) {
    const ShortStall stall(300ms);
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"status 500",
         [&] {
             gateway.SetReply("idPOST=new", {500, "Internal Server Error"});
         }},
        {"gateway never answers", [&] { gateway.SetReply("idPOST=new", {.hold = true}); }},
        {"the task throws", [] { SetTaskFaultForTests([] { throw std::bad_alloc(); }); }},
        {"gateway down", [&] { gateway.Stop(); }}, // for good: the last case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenWithLines({left}));
        c.arrange();

        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        SetTaskFaultForTests({});
        ASSERT_TRUE(QTest::qWaitFor(OutcomeShown, 10000));

        EXPECT_FALSE(Form3->IsShown());
        EXPECT_FALSE(Form3->Panel3->isVisibleTo(Form3));
        EXPECT_EQ(OpenMessages(), QStringList{kSendServerFailure});
        EXPECT_FALSE(App().NewOrderPrintLookup || App().NewOrderPrintReady);
        CloseAllMessages();
        gateway.ClearReplies();
    }
}
