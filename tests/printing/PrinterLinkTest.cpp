// The printer link: the stored printer at start-up, searches from the settings, print look-ups.
#include "PrintingSupport.h"

#include "orders/LabelPrinter.h"
#include "platform/ble/BluetoothLEError.h"
#include "shell/Unit2.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "support/QStringPrint.h"

namespace {

// The message texts as QStrings, so they compare directly with OpenMessages().
const QString kNotSet = QString::fromUtf8(kPrinterNotSet);
const QString kNotFound = QString::fromUtf8(kPrinterNotFound);

// Reads the settings form's printer choices in display order, so a test can compare the names a
// search listed.
QStringList ChoiceItems() {
    QStringList items;
    for (int i = 0; i < Form2->ComboBox2->count(); ++i)
        items << Form2->ComboBox2->itemText(i);
    return items;
}

// Adds nothing to PrintingTest; it groups these tests under one fixture name.
class PrinterLinkTest : public PrintingTest {};

} // namespace

// With no stored identifier, start-up shows the not-set message and starts no start-up lookup.
TEST_F(PrinterLinkTest, StartupWithoutAStoredPrinterSaysSoAndLaterPrintsDoNothing) {
    settings.erase("IdentPrint");
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(OpenMessages(), QStringList{kNotSet});
    EXPECT_FALSE(App().PrinterStartupLookup);
    CloseAllMessages();

    SetPrintRequest(PrintReply(2), "7", false);
    RaiseNewOrderPrint();
    // Waits for the discovery the print started. The short wait then lets any queued handler run
    // before checking that nothing printed.
    ASSERT_TRUE(WaitForPrinterSearch());
    QTest::qWait(20);
    EXPECT_TRUE(ReceivedLabels().isEmpty());
    EXPECT_TRUE(OpenMessages().isEmpty());
    // Nothing could serve it; it waits for a printer that cannot be named.
    EXPECT_TRUE(App().NewOrderPrintLookup);
    EXPECT_FALSE(App().NewOrderPrintReady);
    EXPECT_EQ(Form1->ZPrinterDevice_F1, nullptr);
}

// A printer found at start-up lets a print skip device discovery and go straight to one service
// discovery.
TEST_F(PrinterLinkTest, StartupRemembersThePrinterAndAPrintGoesStraightToItsServices) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(OpenMessages().isEmpty());
    ASSERT_NE(Form1->ZPrinterDevice_F1, nullptr);
    EXPECT_EQ(Form1->ZPrinterDevice_F1->Identifier(), SimulatedDevices::DemoPrinterIdentifier);
    // The start-up search discovers no services.
    EXPECT_TRUE(ReceivedLabels().isEmpty());
    // Counted after start-up, so an unchanged count later shows the print started no discovery of
    // its own.
    const int discoveries = devices->DiscoveriesStarted();
    QSignalSpy services(Form1->BluetoothLE1, &BluetoothLE::OnEndDiscoverServices);

    SetPrintRequest(PrintReply(2), "7", false);
    RaiseNewOrderPrint();
    // Ready is set at once because the device is already known, unlike the lookup path.
    EXPECT_TRUE(App().NewOrderPrintReady);
    ASSERT_TRUE(WaitForPrint());

    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
    EXPECT_EQ(services.count(), 1);
    EXPECT_EQ(ReceivedLabels().size(), 2);
}

// The printer is missing at start-up, so the not-found message shows and no device is kept. The
// print then starts exactly one new discovery, finds the device and prints two labels without any
// message.
TEST_F(PrinterLinkTest, PrinterOutOfRangeAtStartupIsLookedForAgainByThePrint) {
    PrinterDevice()->SetInRange(false);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(OpenMessages(), QStringList{kNotFound});
    EXPECT_EQ(Form1->ZPrinterDevice_F1, nullptr);
    CloseAllMessages();

    PrinterDevice()->SetInRange(true);
    const int discoveries = devices->DiscoveriesStarted();
    SetPrintRequest(PrintReply(1), "7", false);
    RaiseNewOrderPrint();
    EXPECT_TRUE(App().NewOrderPrintLookup);
    ASSERT_TRUE(WaitForPrint());

    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries + 1);
    ASSERT_NE(Form1->ZPrinterDevice_F1, nullptr);
    EXPECT_EQ(ReceivedLabels().size(), 2);
    EXPECT_TRUE(OpenMessages().isEmpty());

    // Once known it stays known, also when it has gone: the next print just gets no services.
    PrinterDevice()->SetInRange(false);
    // Clears the earlier writes so only the second print's labels are counted.
    Printer()->ClearWrites();
    RaiseNewOrderPrint();
    ASSERT_TRUE(WaitForPrint());
    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries + 1);
    EXPECT_TRUE(ReceivedLabels().isEmpty());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// Identifiers are compared with letter case, so the lowercased stored identifier finds no device.
TEST_F(PrinterLinkTest, AnIdentifierDifferingInLetterCaseIsNotThePrinter) {
    settings["IdentPrint"] = QString(SimulatedDevices::DemoPrinterIdentifier).toLower();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(OpenMessages(), QStringList{kNotFound});
    EXPECT_EQ(Form1->ZPrinterDevice_F1, nullptr);
}

TEST_F(PrinterLinkTest, SettingsSearchListsTheDevicesFoundInDiscoveryOrder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A stale entry put in first shows that a search replaces the list rather than adding to it.
    Form2->ComboBox2->addItem("stored");
    for (const bool inRange : {true, false}) {
        SCOPED_TRACE(inRange ? "three devices" : "none");
        for (SimulatedDevice* device : devices->Devices())
            device->SetInRange(inRange);
        // Reset so that seeing it true right after the click shows the click itself set it, before
        // the search ends.
        PrinterSearchDone = false;

        Form2->Button4->click();

        EXPECT_EQ(Form2->Memo1->toPlainText(), kPrinterSearchStarted);
        // While the search runs, the timer is active and progress is 0. Its end stops the timer,
        // sets progress to 100, leaves nothing selected and clears the settings-search flag.
        EXPECT_TRUE(Form2->Timer1->isActive());
        EXPECT_EQ(Form2->ProgressBar1->value(), 0);
        EXPECT_TRUE(App().PrinterSettingsSearch);
        EXPECT_TRUE(PrinterSearchDone);
        ASSERT_TRUE(WaitForPrinterSearch());

        const QStringList names =
            inRange ? QStringList{"DEMO-PRINTER", "DEMO-SCANNER", "DEMO-BEACON"} : QStringList{};
        EXPECT_EQ(ChoiceItems(), names);
        EXPECT_EQ(Form2->ComboBox2->currentIndex(), -1);
        ASSERT_EQ(Form2->ListedPrinters.size(), size_t(names.size()));
        if (inRange)
            EXPECT_EQ(Form2->ListedPrinters[0].identifier, SimulatedDevices::DemoPrinterIdentifier);
        EXPECT_FALSE(Form2->Timer1->isActive());
        EXPECT_EQ(Form2->ProgressBar1->value(), 100);
        EXPECT_FALSE(App().PrinterSettingsSearch);
        EXPECT_TRUE(PrinterSearchDone);
        EXPECT_TRUE(OpenMessages().isEmpty());
    }
}

// A 200 ms discovery keeps the start-up lookup running while the settings search and both prints
// begin. An unchanged discovery count shows they all joined it, and its single end lists three
// devices, finds the printer and clears the start-up and settings flags.
TEST_F(PrinterLinkTest, OverlappingSearchesAreAllServedByTheOneDiscoveryEnd) {
    devices->SetDiscoveryDuration(200);
    StartApplication();
    ASSERT_TRUE(WaitForDownload());
    ASSERT_TRUE(Form1->BluetoothLE1->IsDiscovering()); // the start-up lookup
    const int discoveries = devices->DiscoveriesStarted();
    SetPrintRequest(PrintReply(1), "7", false);

    Form2->Button4->click();
    RaiseNewOrderPrint();
    RaiseDetailsPrint();
    EXPECT_TRUE(App().NewOrderPrintLookup && App().DetailsPrintLookup);
    ASSERT_TRUE(WaitForPrint());

    EXPECT_EQ(devices->DiscoveriesStarted(), discoveries);
    EXPECT_NE(Form1->ZPrinterDevice_F1, nullptr);
    EXPECT_EQ(ChoiceItems().size(), 3);
    EXPECT_FALSE(App().PrinterStartupLookup || App().PrinterSettingsSearch);
    // Both prints waited for the same services: the ticket twice.
    EXPECT_EQ(ReceivedLabels().size(), 4);
    EXPECT_EQ(Marks(), 2u);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// The device offers the printer service, yet a print still discovers its services once and then
// sends no mark and shows no message.
TEST_F(PrinterLinkTest, PrinterServiceWithoutTheWriteCharacteristicPrintsNothing) {
    const QString id = "{5A1D0C3E-7B42-4C1E-9F00-00000000F0AA}";
    devices->AddDevice(
        {id,
         "HALF-PRINTER",
         "5A:1D:0C:3E:F0:AA",
         {{kPrinterServiceUuid,
           {{"{38EB4A81-C570-11E3-9507-0002A5D5C51B}", BluetoothPropertyFlag::Write, {}}}}}});
    settings["IdentPrint"] = id;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(Form1->ZPrinterDevice_F1, nullptr);
    QSignalSpy services(Form1->BluetoothLE1, &BluetoothLE::OnEndDiscoverServices);

    SetPrintRequest(PrintReply(1), "7", false);
    RaiseNewOrderPrint();
    ASSERT_TRUE(WaitForPrint());

    EXPECT_EQ(services.count(), 1);
    EXPECT_EQ(Marks(), 0u);
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// A 50 ms connect delay lets the second request replace the values before services arrive. Both
// prints then send the latest ticket's two labels in turn, four labels in all, and both printat
// requests carry "second".
TEST_F(PrinterLinkTest, TwoPrintsBeforeTheServicesArriveBothPrintTheLatestValues) {
    ASSERT_NO_FATAL_FAILURE(Start());
    devices->SetConnectDelay(50);
    SetPrintRequest(PrintReply(1), "first", false);
    RaiseNewOrderPrint();
    SetPrintRequest(PrintReply(2), "second", true);
    RaiseDetailsPrint();
    ASSERT_TRUE(WaitForPrint());

    const std::vector<QByteArray> latest = Ticket(PrintReply(2), true);
    ASSERT_EQ(latest.size(), 2u);
    ASSERT_EQ(ReceivedLabels().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReceivedLabels()[i], latest[size_t(i % 2)]) << i;
    const auto marks = gateway.RequestsFor("id=printat");
    ASSERT_EQ(marks.size(), 2u);
    for (const GatewayRequest& mark : marks)
        EXPECT_EQ(mark.params[1].second, "second");
}

// The printer came back after a failed start-up, and a print's 100 ms lookup is running when the
// settings search starts. One discovery end fills the list with three devices and also prints the
// two labels.
TEST_F(PrinterLinkTest, SettingsSearchEndingDuringAPrintLookupServesBoth) {
    PrinterDevice()->SetInRange(false);
    ASSERT_NO_FATAL_FAILURE(Start());
    CloseAllMessages();
    PrinterDevice()->SetInRange(true);
    devices->SetDiscoveryDuration(100);
    SetPrintRequest(PrintReply(1), "7", false);
    RaiseNewOrderPrint();
    QSignalSpy ends(Form1->BluetoothLE1, &BluetoothLE::OnEndDiscoverDevices);

    Form2->Button4->click();
    ASSERT_TRUE(WaitForPrint());

    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(ChoiceItems().size(), 3);
    EXPECT_EQ(ReceivedLabels().size(), 2);
}

// With Bluetooth switched off, the settings search shows the general text plus the reason, stops
// its timer at 100 and keeps its flag set. It is then served by the next discovery that does
// start.
TEST_F(PrinterLinkTest, SearchesThatCannotStartSayWhyAndOnlyTheSettingsSearchKeepsItsFlag) {
    ASSERT_NO_FATAL_FAILURE(Start());
    devices->SetAvailability(BluetoothLEAvailability::SwitchedOff);
    const QString why = UnavailableText(BluetoothLEAvailability::SwitchedOff);

    Form2->Button4->click();
    EXPECT_EQ(OpenMessages(), QStringList{kBluetoothNotWorking + why});
    EXPECT_FALSE(Form2->Timer1->isActive());
    EXPECT_EQ(Form2->ProgressBar1->value(), 100);
    EXPECT_TRUE(App().PrinterSettingsSearch);
    EXPECT_TRUE(PrinterSearchDone);
    CloseAllMessages();

    // The printer is known: its services cannot be asked for either. A print flag left set by
    // a request that never started would print the next ticket twice.
    SetPrintRequest(PrintReply(1), "7", false);
    // The known printer's services cannot be asked for, so only the reason shows and the ready
    // flag is not left set.
    RaiseNewOrderPrint();
    EXPECT_EQ(OpenMessages(), QStringList{why});
    EXPECT_FALSE(App().NewOrderPrintReady);
    CloseAllMessages();
    App().DetailsPrintReady = true; // another print already waits: its flag stays
    RaiseDetailsPrint();
    EXPECT_TRUE(App().DetailsPrintReady);
    CloseAllMessages();
    App().DetailsPrintReady = false;

    // Unknown printer: the lookup cannot start.
    BluetoothLEDevice* printer = std::exchange(Form1->ZPrinterDevice_F1, nullptr);
    RaiseNewOrderPrint();
    EXPECT_EQ(OpenMessages(), QStringList{why});
    // The failed lookup does not leave its flag set.
    EXPECT_FALSE(App().NewOrderPrintLookup);
    CloseAllMessages();

    // Back on: the next printer discovery serves the settings search left set, and the lookup.
    devices->SetAvailability(BluetoothLEAvailability::Available);
    // This print starts a discovery that also serves the settings search still pending. It refills
    // the list, clears that flag, finds the same device again and prints two labels.
    RaiseNewOrderPrint();
    ASSERT_TRUE(WaitForPrint());
    EXPECT_EQ(ChoiceItems().size(), 3);
    EXPECT_FALSE(App().PrinterSettingsSearch);
    EXPECT_EQ(Form1->ZPrinterDevice_F1, printer);
    EXPECT_EQ(ReceivedLabels().size(), 2);
}
