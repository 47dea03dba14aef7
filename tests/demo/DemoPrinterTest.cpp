#include "SimulatedDevicesWindow.h"
#include "support/AppFixture.h"

#include "common/GatewayExchange.h"
#include "orders/OrderTicket.h"
#include "orders/SendOrder.h"
#include "orders/Unit3.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StringGrid.h"
#include "shell/AppState.h"
#include "shell/PrinterLink.h"
#include "shell/Unit1.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "support/QStringPrint.h"

namespace {

QByteArray PrinterLog() {
    QFile log(SimulatedDevicesWindow::PrinterLogPath());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The demo as an agent meets it: the stored demo printer, the "Simulated devices" window.
class DemoPrinterTest : public AppFixture {
protected:
    void SetUp() override {
        settings["IdentPrint"] = SimulatedDevices::DemoPrinterIdentifier;
        settings["numePrint"] = "DEMO-PRINTER";
        window = std::make_unique<SimulatedDevicesWindow>(devices.get());
        window->show();
        StartApplication();
        ASSERT_TRUE(WaitForDownload());
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }));
        ASSERT_TRUE(Form1->ZPrinterDevice_F1);
    }
    void TearDown() override {
        TearDownApplication();
        window.reset();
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
        ASSERT_TRUE(QTest::qWaitFor([] {
            const AppState& app = App();
            return !app.NewOrderPrintReady && !app.NewOrderPrintLookup;
        }));
    }

    QByteArray TicketOfTheLastOrder() {
        const SampleOrder order = gateway.Data().orders.back();
        GatewayExchange exchange(QString::fromStdString(gateway.Address()));
        const std::string rows = exchange.Post(
            PrintFields(QString::fromStdString(order.docId), QString::fromStdString(order.siteId)));
        const auto labels = OrderTicket(rows, false);
        QByteArray joined;
        for (const QByteArray& label : labels.value())
            joined += label;
        return joined;
    }

    std::unique_ptr<SimulatedDevicesWindow> window;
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

    EXPECT_EQ(PrinterLog(), before + TicketOfTheLastOrder());
    EXPECT_TRUE(gateway.Data().orders.back().printed);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(DemoPrinterTest, WithWritesFailingTheFileStaysAndTheAgentIsTold) {
    auto* writesFail = window->findChild<QCheckBox*>("WritesFail");
    auto* printerOn = window->findChild<QCheckBox*>("PrinterOn");
    ASSERT_TRUE(writesFail && printerOn);
    EXPECT_EQ(writesFail->text(), "Writes fail");
    EXPECT_FALSE(writesFail->isChecked());
    EXPECT_EQ(printerOn->text(), "Printer on");
    EXPECT_TRUE(printerOn->isChecked());
    QTest::mouseClick(writesFail, Qt::LeftButton);
    ASSERT_TRUE(writesFail->isChecked());

    ASSERT_NO_FATAL_FAILURE(SendAnOrder());

    EXPECT_TRUE(PrinterLog().isEmpty());
    EXPECT_FALSE(gateway.Data().orders.back().printed);
    EXPECT_EQ(OpenMessages(), QStringList{kPrinterNotFound});
}

TEST_F(DemoPrinterTest, PrinterSwitchedOffIsMissingFromSearchesAndPrintsNothing) {
    auto* printerOn = window->findChild<QCheckBox*>("PrinterOn");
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
