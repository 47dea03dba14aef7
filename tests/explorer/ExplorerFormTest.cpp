// The device explorer form: searches, services, reads, writes and the printer's test print.
#include "shell/DeviceExplorer.h"
#include "shell/Unit7.h"
#include "support/AppFixture.h"
#include "support/QStringPrint.h"

#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
const QString PrinterService = "{38EB4A80-C570-11E3-9507-0002A5D5C51B}";
const QString PrinterWrite = "{38EB4A82-C570-11E3-9507-0002A5D5C51B}";
const QString BatteryLevel = "{00002A19-0000-1000-8000-00805F9B34FB}";
const QString BeaconSetting = "{5A1D0C3E-7B42-4C1E-9F00-0000000000B1}";
// Positions of the demo devices in the device combo box and in DiscoveredDevices(). They hold
// because a search lists printer, scanner and beacon in that order, as the first test checks.
constexpr int Printer = 0, Scanner = 1, Beacon = 2;
// Long enough for an answer that should not come; every simulated answer takes milliseconds.
constexpr int QuietMs = 100;

// Copies the row texts in row order, so one EXPECT_EQ checks order, count and duplicates together.
// An empty list gives an empty QStringList.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// Same as the list overload, for the items of a combo box, whatever its current index is.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Every test gets its own demo device set, form host and form, so no discovered device, printer
// write or log line carries over from one test to the next.
class ExplorerForm : public ::testing::Test {
protected:
    ExplorerForm() {
        // A short discovery keeps each search quick; the test that must act while a search is
        // still running raises it to 150.
        devices->SetDiscoveryDuration(5);
        // The factory captures this and reads devices.get() when it is called, so each backend it
        // builds works on this fixture's simulated devices.
        form = new TForm7([this] { return std::make_unique<SimulatedBackend>(devices.get()); });
        host->AddForm(form);
        form->Show();
    }
    ~ExplorerForm() override { CloseAllMessages(); }

    // QString::split on an empty text gives one empty string, so an empty memo is mapped to an
    // empty list instead; the memo text "a\nb" gives {"a", "b"}.
    QStringList Log() const {
        const QString text = form->Memo1->toPlainText();
        return text.isEmpty() ? QStringList{} : text.split('\n');
    }
    // Every payload the demo printer has received, oldest first; the tests compare these with the
    // labels the form prints.
    QList<QByteArray> PrinterWrites() const { return devices->DemoPrinter()->Writes(); }
    // Polls until at least count writes have arrived or 2000 ms have passed, and returns false on
    // timeout, which callers assert. Extra writes do not fail it, so tests that need an exact
    // count wait QuietMs and compare afterwards.
    bool WaitForPrinterWrites(int count) {
        return QTest::qWaitFor([&] { return PrinterWrites().size() >= count; }, 2000);
    }

    // A real mouse click, so the button's clicked handler runs through the event system just as it
    // does for a user.
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The spy exists before the click, so an end of discovery that comes after the click is
    // counted. Returns whether the search ended within 2000 ms.
    bool Search() {
        QSignalSpy end(form->BluetoothLE1, &BluetoothLE::OnEndDiscoverDevices);
        Click(form->Button9);
        return end.wait(2000);
    }
    // Chooses a device of the last search and lists its services.
    bool ListServices(int device) {
        // The Services button acts on the chosen index; with none chosen (-1) it reports an index
        // error, as UnguardedStartsGoToTheErrorReport shows.
        form->CbDevices->setCurrentIndex(device);
        QSignalSpy end(form->BluetoothLE1, &BluetoothLE::OnEndDiscoverServices);
        Click(form->Button1);
        return end.wait(2000);
    }
    // Clicks the centre of the row's rectangle in the viewport so the list's selection handlers
    // run. ASSERT_TRUE here returns only from this helper, and the calling test goes on.
    void ClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_TRUE(item) << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    // Looks up a discovered device by exact identifier. Entries of lost devices are null and are
    // skipped, and nullptr is returned when none matches.
    BluetoothLEDevice* Device(const QString& identifier) const {
        for (BluetoothLEDevice* device : form->BluetoothLE1->DiscoveredDevices())
            if (device && device->Identifier() == identifier)
                return device;
        return nullptr;
    }

    // Members are built in declaration order and destroyed in reverse, so devices exists before
    // the constructor body runs and is destroyed after host.
    std::unique_ptr<SimulatedDevices> devices = SimulatedDevices::Demo();
    std::unique_ptr<FormHost> host = std::make_unique<FormHost>();
    // Raw pointer set in the constructor; the fixture never deletes it.
    TForm7* form = nullptr;
};

class ExplorerWithoutPrinter : public ExplorerForm {
protected:
    // Tests of this fixture run with this printer identifier. Their searches end with the
    // printer-not-found message and cause no printer writes.
    ExplorerWithoutPrinter() {
        form->ExplorerPrinterIdentifier = "{00000000-0000-0000-0000-000000000000}";
    }
};
} // namespace

// Checks the state before any search. It then checks that one search fills the device box in
// order, leaves no device chosen and logs four lines per device.
TEST_F(ExplorerWithoutPrinter, ASearchListsTheDevicesInOrderAndLogsEach) {
    EXPECT_EQ(form->windowTitle(), "Form7");
    // Both progress bars start at 1; a finished search leaves the devices bar at 100.
    EXPECT_EQ(form->PbFindDevices->value(), 1);
    EXPECT_EQ(form->PbServices->value(), 1);
    EXPECT_EQ(form->CbWriteTypes->currentIndex(), 0);
    EXPECT_EQ(form->EdCharacName->accessibleName(), "Characteristic name :");
    EXPECT_EQ(form->LbCurrentValue->accessibleName(), "Current value :");
    EXPECT_EQ(form->CbDevices->accessibleName(), "CbDevices");

    ASSERT_TRUE(Search());
    EXPECT_EQ(Items(form->CbDevices), (QStringList{"DEMO-PRINTER", "DEMO-SCANNER", "DEMO-BEACON"}));
    EXPECT_EQ(form->CbDevices->currentIndex(), -1);
    QStringList expected{"am inceput cautarea", "Am ajuns la final de cautare....",
                         "Incerc afisare pentru device-uri daca exista....",
                         "numar de device-uri existente este: 3", "device-urile sunt:"};
    // Each suffix completes a demo identifier. Name and address come from the simulation, so the
    // expected log follows the demo data rather than fixed text.
    for (const char* id : {"F001", "F002", "F003"}) {
        const SimulatedDevice* device =
            devices->Find(QString("{5A1D0C3E-7B42-4C1E-9F00-00000000%1}").arg(id));
        const QString name = device->DeviceName();
        expected << name + " IDENT: " + device->Identifier() << name + " UNIT: SimulatedBackend"
                 << name + " SCOPE: SimulatedBackend" << name + " ADR: " + device->Address();
    }
    EXPECT_EQ(Log(), expected);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->PbFindDevices->value(), 100);
    // Only the printer-not-found box is open after the search.
    EXPECT_EQ(OpenMessages(), QStringList{"Nu am gasit imprimanta..."});
    EXPECT_TRUE(PrinterWrites().isEmpty());
}

// The printer lookup compares identifiers case-sensitively. The lowercase form of the demo
// printer's identifier finds nothing, so ZPrinterDevice stays null and nothing is printed.
TEST_F(ExplorerWithoutPrinter, AnIdentifierDifferingInCaseIsNotThePrinter) {
    form->ExplorerPrinterIdentifier = QString(SimulatedDevices::DemoPrinterIdentifier).toLower();
    ASSERT_TRUE(Search());
    EXPECT_EQ(OpenMessages(), QStringList{"Nu am gasit imprimanta..."});
    EXPECT_EQ(form->ZPrinterDevice, nullptr);
    EXPECT_TRUE(PrinterWrites().isEmpty());
}

// A search that finds the printer prints two labels on its own. The quiet wait after the second
// write confirms that no third write follows.
TEST_F(ExplorerForm, FindingThePrinterPrintsTheHeaderThenTheItems) {
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForPrinterWrites(2));
    QTest::qWait(QuietMs);
    EXPECT_EQ(PrinterWrites(),
              (QList<QByteArray>{ExplorerHeaderLabel().toUtf8(), ExplorerItemsLabel().toUtf8()}));
    EXPECT_TRUE(PrinterWrites()[0].contains("Comanda Nr.:$.nrCMD.$\n"));
    // After printing, the log holds only the print lines: the marker, the service used and the
    // characteristic written.
    EXPECT_EQ(Log(), (QStringList{"Printing", PrinterService, PrinterWrite}));
    EXPECT_TRUE(OpenMessages().isEmpty());
    // The printer's service discovery adds its row; only "Services" empties the list.
    EXPECT_EQ(Items(form->ListBox3), QStringList{"Serviciu N/A"});

    // A later search without it keeps the printer, says nothing and prints nothing.
    SimulatedDevice* printer = devices->Find(SimulatedDevices::DemoPrinterIdentifier);
    // With the printer out of range, a second search lists two devices and keeps the printer found
    // before.
    printer->SetInRange(false);
    ASSERT_TRUE(Search());
    QTest::qWait(QuietMs);
    EXPECT_EQ(Items(form->CbDevices), (QStringList{"DEMO-SCANNER", "DEMO-BEACON"}));
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(PrinterWrites().size(), 2);

    // "PrintIO" goes straight to the known printer's services.
    printer->SetInRange(true);
    // Counting discoveries before the click shows that PrintIO with a known printer starts no new
    // search. It sends both labels again as writes three and four.
    const int searches = devices->DiscoveriesStarted();
    Click(form->Button2);
    ASSERT_TRUE(WaitForPrinterWrites(4));
    EXPECT_EQ(devices->DiscoveriesStarted(), searches);
    EXPECT_EQ(PrinterWrites()[3], ExplorerItemsLabel().toUtf8());
}

// Choosing the printer under Services prints both labels again. The end of service discovery stops
// Timer2 and leaves its bar at 100.
TEST_F(ExplorerForm, ServicesOfThePrinterPrintToo) {
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForPrinterWrites(2));
    ASSERT_TRUE(ListServices(Printer));
    ASSERT_TRUE(WaitForPrinterWrites(4));
    EXPECT_EQ(Items(form->ListBox3), QStringList{"Serviciu N/A"});
    EXPECT_EQ(form->PbServices->value(), 100);
    EXPECT_FALSE(form->Timer2->isActive());
}

// With no printer known yet, PrintIO starts its own discovery with a 2000 ms timeout and leaves
// Timer1 off. The bar still reads 100 once the labels are printed.
TEST_F(ExplorerForm, PrintIOWithoutAPrinterSearchesForTwoSecondsWithoutTheBar) {
    Click(form->Button2);
    EXPECT_EQ(devices->LastDiscoveryTimeout(), 2000);
    EXPECT_FALSE(form->Timer1->isActive());
    ASSERT_TRUE(WaitForPrinterWrites(2));
    EXPECT_EQ(form->PbFindDevices->value(), 100);
}

// Walks the service, characteristic and value views. Each set property flag of a characteristic
// gets its own row, and RowOwners maps each row back to its characteristic's index.
TEST_F(ExplorerWithoutPrinter, ServicesAndCharacteristicsWithTheirFlags) {
    ASSERT_TRUE(Search());
    // Removes the printer-not-found box so later message checks see only their own.
    CloseAllMessages();
    ASSERT_TRUE(ListServices(Scanner));
    // The scanner's service is listed by the placeholder text; the log holds its identifier.
    EXPECT_EQ(Items(form->ListBox3), QStringList{"Serviciu N/A"});
    EXPECT_EQ(Log(), (QStringList{"Serviciile pentru device-ul: DEMO-SCANNER sunt:",
                                  "{0000FFF0-0000-1000-8000-00805F9B34FB}"}));

    ASSERT_TRUE(ListServices(Beacon));
    EXPECT_EQ(Items(form->ListBox3), QStringList{"Battery Service"});
    ClickRow(form->ListBox3, 0);
    EXPECT_EQ(Items(form->ListBox1),
              (QStringList{"Battery Level - Notify ", "Battery Level - Read ", "Unamed - Read ",
                           "Unamed - Write "}));
    // Rows 0 and 1 belong to characteristic 0 and rows 2 and 3 to characteristic 1, so clicking
    // row 3 selects characteristic 1.
    EXPECT_EQ(form->RowOwners, (QList<int>{0, 0, 1, 1}));
    EXPECT_EQ(Log(),
              (QStringList{"Battery Level", "Notify ", "Read ", "Unamed", "Read ", "Write "}));

    ClickRow(form->ListBox1, 3);
    EXPECT_EQ(form->CurrentCharacteristic, 1);
    // The unnamed characteristic has an empty name field. Read and Write are checked, and the six
    // other flag boxes are not.
    EXPECT_EQ(form->EdCharacName->text(), "");
    EXPECT_EQ(form->EdCharacUID->text(), BeaconSetting);
    EXPECT_TRUE(form->CbRead->isChecked());
    EXPECT_TRUE(form->CbWrite->isChecked());
    for (QCheckBox* box : {form->cbWriteNoResponse, form->cbSignedWrite, form->cbBroadcast,
                           form->cbExtendedProp, form->cbNotify, form->cbIndicate})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // These lines agree with the two bytes 0x34 0x12 read little-endian. Both 8-bit views give 52,
    // both 16-bit views give 0x1234 = 4660, and the non-UTF8 string is the single character
    // U+1234.
    EXPECT_EQ(Items(form->LbCurrentValue),
              (QStringList{"String(UTF8): 4\x12", QString("String(NOUTF8): ") + QChar(0x1234),
                           "Int8: 52", "Int16: 4660", "UInt8: 52", "UInt16: 4660"}));
    // Only the UTF-8 line of the value view goes to the log.
    EXPECT_EQ(Log().last(), "String(UTF8): 4\x12");

    // Battery Level holds one byte, 100. It shows as 'd' and as 100 in both 8-bit views; with a
    // single byte the 16-bit lines are left out and the non-UTF8 string is empty.
    ClickRow(form->ListBox1, 0);
    EXPECT_EQ(form->CurrentCharacteristic, 0);
    EXPECT_EQ(form->EdCharacName->text(), "Battery Level");
    EXPECT_TRUE(form->cbNotify->isChecked());
    EXPECT_FALSE(form->CbWrite->isChecked());
    EXPECT_EQ(Items(form->LbCurrentValue),
              (QStringList{"String(UTF8): d", "String(NOUTF8): ", "Int8: 100", "UInt8: 100"}));
}

// A characteristic with no property flags gets no row but keeps its index. The only row, for the
// second characteristic, therefore maps to index 1.
TEST_F(ExplorerWithoutPrinter, ACharacteristicWithoutFlagsHasNoRow) {
    using enum BluetoothPropertyFlag;
    // The fourth device has an identifier, a name, an empty address and one service. That
    // service's first characteristic has no flags and its second has only Read.
    devices->AddDevice({"{5A1D0C3E-7B42-4C1E-9F00-00000000F004}",
                        "DEMO-PLAIN",
                        "",
                        {{"{5A1D0C3E-7B42-4C1E-9F00-0000000000C0}",
                          {{"{5A1D0C3E-7B42-4C1E-9F00-0000000000C1}", {}, {}},
                           {"{5A1D0C3E-7B42-4C1E-9F00-0000000000C2}", Read, {}}}}}});
    ASSERT_TRUE(Search());
    // An empty address leaves nothing after the label.
    EXPECT_TRUE(Log().contains("DEMO-PLAIN ADR: "));
    // The added device comes fourth in the search, after the three demo devices.
    ASSERT_TRUE(ListServices(3));
    ClickRow(form->ListBox3, 0);
    EXPECT_EQ(Items(form->ListBox1), QStringList{"Unamed - Read "});
    // Both characteristics are named in the log, the flagless one too; flags are listed only for
    // the second.
    EXPECT_EQ(Log(), (QStringList{"Unamed", "Unamed", "Read "}));
    ClickRow(form->ListBox1, 0);
    EXPECT_EQ(form->CurrentCharacteristic, 1);
    // An empty value gives only the two string lines and no numeric line.
    EXPECT_EQ(Items(form->LbCurrentValue), (QStringList{"String(UTF8): ", "String(NOUTF8): "}));
}

// Covers four cases: a write refused without the Write flag, a write sent to the selected
// characteristic, and two writes stopped before sending because the text or its length does not
// fit.
TEST_F(ExplorerWithoutPrinter, WritesGoToTheChosenCharacteristic) {
    ASSERT_TRUE(Search());
    ASSERT_TRUE(ListServices(Beacon));
    ClickRow(form->ListBox3, 0);
    SimulatedCharacteristic* setting =
        devices->Characteristic(SimulatedDevices::DemoBeaconIdentifier, "180F", BeaconSetting);
    SimulatedCharacteristic* level =
        devices->Characteristic(SimulatedDevices::DemoBeaconIdentifier, "180F", BatteryLevel);
    CloseAllMessages();

    ClickRow(form->ListBox1, 1); // Battery Level - Read
    form->EdCharacWrite->setText("7");
    Click(form->btnWrite);
    EXPECT_EQ(OpenMessages(), QStringList{"This characteristic doesn't allow Write"});
    // The refusal leaves the value as read, one byte of 100, on the beacon's first characteristic.
    EXPECT_EQ(form->BluetoothLE1->DiscoveredDevices()[Beacon]
                  ->Services()[0]
                  ->Characteristics()[0]
                  ->GetValue(),
              QByteArray(1, 100));
    CloseAllMessages();

    ClickRow(form->ListBox1, 3); // Unamed - Write
    form->CbWriteTypes->setCurrentIndex(2);
    form->EdCharacWrite->setText("300");
    Click(form->btnWrite);
    // Waits until the simulated characteristic has recorded the write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setting->Writes().isEmpty(); }, 2000));
    EXPECT_EQ(setting->Writes(), QList<QByteArray>{QByteArray("\x2C\x12", 2)});

    // A text that is no number of the kind goes to the error report; nothing is set or sent.
    form->CbWriteTypes->setCurrentIndex(4);
    form->EdCharacWrite->setText("3000000000");
    Click(form->btnWrite);
    EXPECT_EQ(OpenMessages(), QStringList{"'3000000000' is not a valid integer value"});
    // The quiet wait shows that neither characteristic received a write after the rejection.
    QTest::qWait(QuietMs);
    EXPECT_EQ(setting->Writes().size(), 1);
    EXPECT_TRUE(level->Writes().isEmpty());
    CloseAllMessages();

    // One write of the whole value: one longer than a write carries is refused, not cut.
    form->CbWriteTypes->setCurrentIndex(0);
    // 513 ASCII characters make 513 bytes, one more than the limit of 512 named in the message.
    form->EdCharacWrite->setText(QString(513, u'x'));
    Click(form->btnWrite);
    EXPECT_EQ(OpenMessages(), QStringList{"The value has 513 bytes; one write to " + BeaconSetting +
                                          " carries at most 512"});
    QTest::qWait(QuietMs);
    EXPECT_EQ(setting->Writes().size(), 1);
}

// Once the beacon drops, its slot in DiscoveredDevices() becomes null while the form keeps its
// selection. Write then reports the device by name, and a click on a characteristic row changes
// nothing.
TEST_F(ExplorerWithoutPrinter, ALostDeviceIsNotAvailable) {
    ASSERT_TRUE(Search());
    ASSERT_TRUE(ListServices(Beacon));
    ClickRow(form->ListBox3, 0);
    ClickRow(form->ListBox1, 3);
    CloseAllMessages();
    devices->Find(SimulatedDevices::DemoBeaconIdentifier)->Drop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->BluetoothLE1->DiscoveredDevices()[Beacon] == nullptr; }, 2000));

    Click(form->btnWrite);
    EXPECT_EQ(OpenMessages(), QStringList{"DEMO-BEACON is not available"});
    // The viewer shows nothing new.
    form->EdCharacUID->clear();
    ClickRow(form->ListBox1, 3);
    EXPECT_EQ(form->EdCharacUID->text(), "");
}

// One configured connection failure makes the first service request fail. The log gets the failure
// text, the service list stays empty, and Timer2 stops with its bar at 100.
TEST_F(ExplorerWithoutPrinter, AServiceRequestThatFailsSaysWhyAndStopsItsBar) {
    ASSERT_TRUE(Search());
    devices->Find(SimulatedDevices::DemoBeaconIdentifier)->SetConnectionFailures(1);
    ASSERT_TRUE(ListServices(Beacon));
    EXPECT_EQ(Log(),
              (QStringList{"Serviciile pentru device-ul: DEMO-BEACON sunt:",
                           "The connection to " + QString(SimulatedDevices::DemoBeaconIdentifier) +
                               " failed"}));
    EXPECT_EQ(form->ListBox3->count(), 0);
    EXPECT_FALSE(form->Timer2->isActive());
    EXPECT_EQ(form->PbServices->value(), 100);

    ASSERT_TRUE(ListServices(Beacon)); // the next request connects
    EXPECT_EQ(form->ListBox3->count(), 1);
}

// Subscribes to Battery Level directly on the component, so notifications from the simulation
// reach the form as characteristic reads.
TEST_F(ExplorerWithoutPrinter, AReadReportsItsFailureOrPrintsTheTestLabel) {
    ASSERT_TRUE(Search());
    ASSERT_TRUE(ListServices(Beacon));
    BluetoothLEDevice* beacon = Device(SimulatedDevices::DemoBeaconIdentifier);
    QSignalSpy subscribed(form->BluetoothLE1, &BluetoothLE::OnSubscribed);
    form->BluetoothLE1->SubscribeToCharacteristic(
        beacon, beacon->Services()[0]->GetCharacteristic(BatteryLevel));
    ASSERT_TRUE(subscribed.wait(2000));
    SimulatedCharacteristic* level =
        devices->Characteristic(SimulatedDevices::DemoBeaconIdentifier, "180F", BatteryLevel);
    CloseAllMessages();
    QSignalSpy reads(form->BluetoothLE1, &BluetoothLE::OnCharacteristicRead);

    // Without the printer a good read prints and logs nothing.
    const QStringList log = Log();
    level->NotifyValue(QByteArray(1, 50));
    ASSERT_TRUE(reads.wait(2000));
    EXPECT_EQ(Log(), log);
    EXPECT_TRUE(OpenMessages().isEmpty());

    // The second argument is an error code; the message shows it after the characteristic name.
    level->NotifyValue(QByteArray(1, 40), 257);
    ASSERT_TRUE(reads.wait(2000));
    EXPECT_EQ(OpenMessages(), QStringList{"Error reading Characteristic Battery Level: 257"});
    CloseAllMessages();

    // Setting the printer identifier and searching again brings the two automatic labels. A good
    // read after that prints the test label as the third write.
    form->ExplorerPrinterIdentifier = SimulatedDevices::DemoPrinterIdentifier;
    ASSERT_TRUE(Search());
    ASSERT_TRUE(WaitForPrinterWrites(2));
    level->NotifyValue(QByteArray(1, 30));
    ASSERT_TRUE(WaitForPrinterWrites(3));
    QTest::qWait(QuietMs);
    ASSERT_EQ(PrinterWrites().size(), 3);
    EXPECT_EQ(PrinterWrites()[2], ExplorerTestLabel().toUtf8());
    EXPECT_EQ(Log(), (QStringList{"Printing", PrinterService, PrinterWrite}));
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// A start that fails still shows its message and starts Timer1, so the bar climbs with nothing
// being searched.
TEST_F(ExplorerForm, AFailingSearchStartIsShownAndTheBarRuns) {
    devices->SetAvailability(BluetoothLEAvailability::NoAdapter);
    Click(form->Button9);
    EXPECT_EQ(OpenMessages(), QStringList{"nu functioneaza ceva Blueshtutz.... " +
                                          UnavailableText(BluetoothLEAvailability::NoAdapter)});
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->PbFindDevices->value(), 0);
    // Each tick adds 10 and stops at 100: ticks 1 to 10 give 10 to 100, and ticks 11 and 12 stay
    // at 100.
    for (int tick = 1; tick <= 12; ++tick) {
        form->Timer1Timer();
        EXPECT_EQ(form->PbFindDevices->value(), std::min(tick * 10, 100));
    }
    EXPECT_EQ(Log(), QStringList{"am inceput cautarea"});
}

// Starts with no device chosen, or with no adapter, end in message boxes rather than ending the
// test.
TEST_F(ExplorerForm, UnguardedStartsGoToTheErrorReport) {
    // "Services" with no device chosen: the lists are cleared first.
    form->Memo1->setPlainText("old");
    form->ListBox3->addItem("old");
    Click(form->Button1);
    // The memo and the service list are cleared before index -1 is used, so the old lines are
    // gone.
    EXPECT_EQ(OpenMessages(), QStringList{"List index out of bounds (-1)"});
    EXPECT_EQ(Log(), QStringList{});
    EXPECT_EQ(form->ListBox3->count(), 0);
    CloseAllMessages();

    devices->SetAvailability(BluetoothLEAvailability::NoAdapter);
    Click(form->Button2);
    // PrintIO's message is the unavailable text alone, without the prefix the search button adds.
    EXPECT_EQ(OpenMessages(), QStringList{UnavailableText(BluetoothLEAvailability::NoAdapter)});
}

// From 0, each Timer2 tick adds 1 until 99, and the tick after 99 gives 0. So ticks 1 to 99 show 1
// to 99, tick 100 shows 0 and tick 101 shows 1.
TEST_F(ExplorerForm, TheServicesBarCountsToNinetyNineThenStartsAgain) {
    form->PbServices->setValue(0);
    QList<int> shown;
    for (int tick = 0; tick < 101; ++tick) {
        form->Timer2Timer();
        shown << form->PbServices->value();
    }
    EXPECT_EQ(shown.first(), 1);
    EXPECT_EQ(shown[98], 99);
    EXPECT_EQ(shown[99], 0);
    EXPECT_EQ(shown[100], 1);
}

// Button10 during a running search hides the form and drops its component and printer, and the old
// component is then deleted. Nothing from the unfinished search reaches the log, the messages or
// the printer.
TEST_F(ExplorerForm, IesireMidSearchLetsNothingOfItReachTheForm) {
    devices->SetDiscoveryDuration(150);
    // The QPointer becomes null when the old component is deleted, which the wait below checks.
    QPointer<BluetoothLE> component = form->BluetoothLE1;
    Click(form->Button9);
    Click(form->Button10);
    EXPECT_FALSE(form->IsShown());
    EXPECT_EQ(form->BluetoothLE1, nullptr);
    EXPECT_EQ(form->ZPrinterDevice, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return component.isNull(); }, 2000));
    // Waits past the discovery duration of 150, so a late end of search would have arrived by now.
    QTest::qWait(300);
    EXPECT_EQ(Log(), QStringList{"am inceput cautarea"});
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_TRUE(PrinterWrites().isEmpty());

    // Shown again, it works on a new component.
    devices->SetDiscoveryDuration(5);
    // Show builds a new component, and a search on it finds the printer and prints again.
    form->Show();
    ASSERT_TRUE(form->BluetoothLE1);
    ASSERT_TRUE(Search());
    EXPECT_TRUE(WaitForPrinterWrites(2));
}

// A device name with markup must appear as literal text in the not-available message box.
TEST_F(ExplorerWithoutPrinter, DeviceNamesAreShownAsPlainText) {
    devices->AddDevice({"{5A1D0C3E-7B42-4C1E-9F00-00000000F005}", "<b>X</b>", "", {}});
    ASSERT_TRUE(Search());
    CloseAllMessages();
    devices->Find("{5A1D0C3E-7B42-4C1E-9F00-00000000F005}")->Drop();
    // The added device comes fourth, and its slot turns null after Drop, so choosing index 3 and
    // writing reports it as unavailable.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->BluetoothLE1->DiscoveredDevices()[3] == nullptr; }, 2000));
    form->CbDevices->setCurrentIndex(3);
    Click(form->btnWrite);
    // Finds the boxes by object name under the host, so both the text and the text format can be
    // checked.
    const QList<QMessageBox*> boxes = host->findChildren<QMessageBox*>("ShowMessage");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), "<b>X</b> is not available");
    EXPECT_EQ(boxes[0]->textFormat(), Qt::PlainText);
}

class ExplorerAtStartup : public AppFixture {};

// Startup leaves the Form7 global null and creates no TForm7 under the host.
TEST_F(ExplorerAtStartup, NoExplorerIsCreated) {
    StartApplication();
    EXPECT_EQ(Form7, nullptr);
    EXPECT_TRUE(host->findChildren<TForm7*>().isEmpty());
    TearDownApplication();
}
