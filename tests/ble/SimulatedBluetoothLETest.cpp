// The simulated Bluetooth LE devices: discovery, services, writes, notifications and failures.
#include "platform/ble/BluetoothGattCharacteristic.h"
#include "platform/ble/BluetoothGattService.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEDevice.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "support/TestTime.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// UUIDs are kept in the braced upper-case form the component reports; the lookup test checks that
// other spellings reach the same objects.
const QString PrinterService = "{38EB4A80-C570-11E3-9507-0002A5D5C51B}";
const QString PrinterWrite = "{38EB4A82-C570-11E3-9507-0002A5D5C51B}";
const QString ScannerService = "{0000FFF0-0000-1000-8000-00805F9B34FB}";
const QString ScannerNotify = "{0000FFF1-0000-1000-8000-00805F9B34FB}";
const QString BatteryService = "{0000180F-0000-1000-8000-00805F9B34FB}";
const QString BatteryLevel = "{00002A19-0000-1000-8000-00805F9B34FB}";

// Collects display names so a device list can be compared as text in one assertion.
QStringList Names(const QList<BluetoothLEDevice*>& devices) {
    QStringList names;
    for (const BluetoothLEDevice* device : devices)
        names << device->DeviceName();
    return names;
}

// Waits long enough for an answer that should not come; every answer here takes milliseconds.
constexpr int QuietMs = 100;

// Each test gets its own demo world and a component whose simulated backend reads from it, so
// settings made on one world never carry into another test.
class SimulatedBle : public ::testing::Test {
protected:
    // A short discovery duration lets each search end well inside the waits below.
    SimulatedBle() { world->SetDiscoveryDuration(5); }

    // The spy exists before the request, so an end signal emitted during the call cannot be
    // missed. The result is the component's list after the end.
    QList<BluetoothLEDevice*> Discover(BluetoothLE& component) {
        QSignalSpy end(&component, &BluetoothLE::OnEndDiscoverDevices);
        component.DiscoverDevices(4000);
        EXPECT_TRUE(end.wait(ScaledMs(2000)));
        return component.DiscoveredDevices();
    }

    // Searches, then runs service discovery on the device with the given identifier and waits for
    // its end. Yields nullptr and a recorded failure when the search does not list that device.
    BluetoothLEDevice* Connect(const QString& identifier, BluetoothLE& component) {
        for (BluetoothLEDevice* device : Discover(component))
            if (device->Identifier() == identifier) {
                QSignalSpy end(&component, &BluetoothLE::OnEndDiscoverServices);
                device->DiscoverServices();
                EXPECT_TRUE(end.wait(ScaledMs(2000)));
                return device;
            }
        ADD_FAILURE() << "not found: " << identifier.toStdString();
        return nullptr;
    }
    BluetoothLEDevice* Connect(const QString& identifier) { return Connect(identifier, ble); }
    // Accepts a null printer or a missing service, so callers can ASSERT on the result instead of
    // dereferencing null.
    static BluetoothGattCharacteristic* PrinterWriteOf(BluetoothLEDevice* printer) {
        const BluetoothGattService* service =
            printer ? printer->GetService(PrinterService) : nullptr;
        return service ? service->GetCharacteristic(PrinterWrite) : nullptr;
    }

    // world is declared before ble, so it is built first and destroyed last. The backend holds
    // only world.get(), and this order keeps that pointer valid for the component's whole life.
    std::unique_ptr<SimulatedDevices> world = SimulatedDevices::Demo();
    BluetoothLE ble{std::make_unique<SimulatedBackend>(world.get())};
};

} // namespace

TEST_F(SimulatedBle, DiscoveryEndsWithTheDevicesInDiscoveryOrder) {
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverDevices);
    ble.DiscoverDevices(4000);
    // The search counts as running at once, while the list stays empty until the end signal
    // replaces it in one step.
    EXPECT_TRUE(ble.IsDiscovering());
    EXPECT_TRUE(ble.DiscoveredDevices().isEmpty()) << "the list changes only at the end";
    ASSERT_TRUE(end.wait(ScaledMs(2000)));
    // The end signal's first argument carries the list, which must equal what DiscoveredDevices
    // returns afterwards.
    const auto devices = end.at(0).at(0).value<QList<BluetoothLEDevice*>>();
    EXPECT_EQ(Names(devices), QStringList({"DEMO-PRINTER", "DEMO-SCANNER", "DEMO-BEACON"}));
    EXPECT_EQ(ble.DiscoveredDevices(), devices);
    EXPECT_FALSE(ble.IsDiscovering());
    EXPECT_EQ(devices[0]->Identifier(), SimulatedDevices::DemoPrinterIdentifier);
    EXPECT_EQ(devices[1]->Identifier(), SimulatedDevices::DemoScannerIdentifier);
    EXPECT_EQ(devices[2]->Identifier(), SimulatedDevices::DemoBeaconIdentifier);
    EXPECT_EQ(devices[0]->Address(), "5A:1D:0C:3E:F0:01");
    // UnitName names the backend in use.
    EXPECT_EQ(devices[0]->UnitName(), "SimulatedBackend");
}

TEST_F(SimulatedBle, RediscoveryKeepsTheDeviceObjects) {
    const QList<BluetoothLEDevice*> first = Discover(ble);
    ASSERT_EQ(first.size(), 3);
    // With the printer out of range the next list drops it, but the other two come back as the
    // same pointers, not as new objects.
    world->Find(SimulatedDevices::DemoPrinterIdentifier)->SetInRange(false);
    const QList<BluetoothLEDevice*> second = Discover(ble);
    EXPECT_EQ(second, QList<BluetoothLEDevice*>({first[1], first[2]}));
    EXPECT_EQ(first[0]->DeviceName(), "DEMO-PRINTER") << "a device out of range stays valid";
    world->Find(SimulatedDevices::DemoPrinterIdentifier)->SetInRange(true);
    // Back in range, the printer returns as its original object, so the whole list matches the
    // first one pointer for pointer.
    EXPECT_EQ(Discover(ble), first);
}

TEST_F(SimulatedBle, ADiscoveryAskedForWhileOneRunsJoinsIt) {
    // With -1 the simulated search runs until the requested time-out, so the first request's 100
    // ms ends it. The second request must join that search rather than restart it with 30000 ms.
    world->SetDiscoveryDuration(-1); // last the time-out asked for
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverDevices);
    ble.DiscoverDevices(100);
    ble.DiscoverDevices(30000);
    // Had the second request restarted the search, it would last 30 s and this 5 s wait would
    // fail.
    ASSERT_TRUE(end.wait(ScaledMs(5000))) << "the second request restarted the discovery";
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(world->DiscoveriesStarted(), 1);
    EXPECT_EQ(end.at(0).at(0).value<QList<BluetoothLEDevice*>>().size(), 3);
    // Both requests share the single end signal; a second one would be caught here.
    EXPECT_FALSE(end.wait(QuietMs)) << "one end event serves both requests";
}

TEST_F(SimulatedBle, AHandlerCanStartTheNextDiscovery) {
    int ends = 0;
    // Calling DiscoverDevices from inside the end handler must start a new search, so the
    // component has to leave the discovering state before it emits. The handler restarts only
    // once, so the count stops at two.
    QObject::connect(&ble, &BluetoothLE::OnEndDiscoverDevices, &ble, [&](const auto& devices) {
        EXPECT_EQ(devices.size(), 3);
        if (++ends == 1)
            ble.DiscoverDevices(4000);
    });
    ble.DiscoverDevices(4000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, ScaledMs(2000)));
    EXPECT_EQ(world->DiscoveriesStarted(), 2);
}

TEST_F(SimulatedBle, CancelEndsTheDiscoveryWithTheDevicesFoundSoFar) {
    world->SetDiscoveryDuration(-1);
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverDevices);
    ble.DiscoverDevices(30000);
    // One pass of the event loop lets the devices in range report before the cancel.
    QCoreApplication::processEvents(); // the devices in range answer at once
    // Cancelling emits the end synchronously, carrying the three devices already found, and leaves
    // nothing to arrive later.
    ble.CancelDiscovery();
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(Names(ble.DiscoveredDevices()).size(), 3);
    EXPECT_FALSE(ble.IsDiscovering());
    EXPECT_FALSE(end.wait(QuietMs));
}

TEST_F(SimulatedBle, UnavailableBluetoothThrowsAClearText) {
    struct Case {
        BluetoothLEAvailability availability;
        const char* text;
    } cases[] = {
        {BluetoothLEAvailability::NoAdapter, "Bluetooth LE is not available: no adapter"},
        {BluetoothLEAvailability::SwitchedOff, "Bluetooth LE is not available: switched off"},
        {BluetoothLEAvailability::NoPermission, "Bluetooth LE is not available: no permission"},
    };
    for (const Case& c : cases) {
        // Each unavailable state makes DiscoverDevices throw its exact text and leaves the
        // component idle.
        world->SetAvailability(c.availability);
        try {
            ble.DiscoverDevices(4000);
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_FALSE(ble.IsDiscovering()) << c.text;
    }
    world->SetAvailability(BluetoothLEAvailability::Available);
    EXPECT_EQ(Discover(ble).size(), 3) << "a failed start leaves the component usable";
    // A time-out of zero is refused with BluetoothLEError.
    EXPECT_THROW(ble.DiscoverDevices(0), BluetoothLEError);
}

TEST_F(SimulatedBle, ASwitchedOffComponentIsSilentAndRefusesWork) {
    BluetoothLEDevice* scanner = Connect(SimulatedDevices::DemoScannerIdentifier);
    ASSERT_TRUE(scanner);
    // The subscription and the search below are set up before disabling, so the test shows that
    // work already under way goes silent, not only that new work is refused.
    scanner->SetCharacteristicNotification(
        scanner->GetService(ScannerService)->GetCharacteristic(ScannerNotify), true);
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverDevices);
    QSignalSpy read(&ble, &BluetoothLE::OnCharacteristicRead);
    ble.DiscoverDevices(4000);
    ble.SetEnabled(false);
    world->DemoScanner()->Notify("123");
    EXPECT_FALSE(end.wait(QuietMs));
    EXPECT_EQ(read.count(), 0);
    // While disabled, both device search and service discovery throw; enabling again restores a
    // normal three-device search.
    EXPECT_THROW(ble.DiscoverDevices(4000), BluetoothLEError);
    EXPECT_THROW(scanner->DiscoverServices(), BluetoothLEError);
    ble.SetEnabled(true);
    EXPECT_EQ(Discover(ble).size(), 3);
}

TEST_F(SimulatedBle, ServiceDiscoveryListsTheDeviceServicesWithTheirCharacteristics) {
    const QList<BluetoothLEDevice*> devices = Discover(ble);
    ASSERT_EQ(devices.size(), 3);
    BluetoothLEDevice* beacon = devices[2];
    EXPECT_TRUE(beacon->Services().isEmpty());
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverServices);
    beacon->DiscoverServices();
    // Because the second call joins the first, exactly one end signal comes, carrying the device
    // and its services.
    beacon->DiscoverServices(); // joins the first
    ASSERT_TRUE(end.wait(ScaledMs(2000)));
    EXPECT_FALSE(end.wait(QuietMs));
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(0).value<BluetoothLEDevice*>(), beacon);
    const auto services = end.at(0).at(1).value<QList<BluetoothGattService*>>();
    EXPECT_EQ(services, beacon->Services());
    ASSERT_EQ(services.size(), 1);
    EXPECT_EQ(services[0]->UUID(), BatteryService);
    EXPECT_EQ(services[0]->UUIDName(), "Battery Service");
    EXPECT_EQ(services[0]->Device(), beacon);
    ASSERT_EQ(services[0]->Characteristics().size(), 2);
    // Characteristics keep the order the simulated device declares; the first is the named Battery
    // Level, starting at 100.
    BluetoothGattCharacteristic* level = services[0]->Characteristics()[0];
    EXPECT_EQ(level->UUIDName(), "Battery Level");
    EXPECT_EQ(level->Properties(), BluetoothPropertyFlag::Read | BluetoothPropertyFlag::Notify);
    EXPECT_EQ(level->GetValueAsUInt8(), 100);
    EXPECT_EQ(level->Service(), services[0]);
    // A characteristic of no known name, readable and writable, holding two bytes.
    BluetoothGattCharacteristic* setting = services[0]->Characteristics()[1];
    EXPECT_EQ(setting->UUID(), "{5A1D0C3E-7B42-4C1E-9F00-0000000000B1}");
    // An unrecognised UUID gives an empty name, not an error.
    EXPECT_EQ(setting->UUIDName(), "");
    EXPECT_EQ(setting->Properties(), BluetoothPropertyFlag::Read | BluetoothPropertyFlag::Write);
    EXPECT_EQ(setting->GetValue(), QByteArray("\x34\x12", 2));

    // A second discovery reports the same objects, so stored pointers stay good.
    ble.DiscoverServices(beacon);
    ASSERT_TRUE(end.wait(ScaledMs(2000)));
    EXPECT_EQ(beacon->Services(), services);
    EXPECT_EQ(beacon->Services()[0]->Characteristics()[0], level);
}

TEST_F(SimulatedBle, LookupsByUuidIgnoreLetterCaseAndBraces) {
    BluetoothLEDevice* printer = Connect(SimulatedDevices::DemoPrinterIdentifier);
    ASSERT_TRUE(printer);
    BluetoothGattService* service = printer->GetService(PrinterService);
    ASSERT_TRUE(service);
    BluetoothGattCharacteristic* write = service->GetCharacteristic(PrinterWrite);
    ASSERT_TRUE(write);
    // mid(1, 36) takes the 36 characters inside the braces of a 38-character braced UUID. The loop
    // therefore tries lower case with braces, lower case without and upper case without.
    for (const QString& text :
         {PrinterService.toLower(), PrinterService.mid(1, 36).toLower(), PrinterService.mid(1, 36)})
        EXPECT_EQ(printer->GetService(text), service) << text.toStdString();
    EXPECT_EQ(service->GetCharacteristic(PrinterWrite.toLower().mid(1, 36)), write);
    // A service of another device, an empty string and text that is no UUID each give nullptr.
    EXPECT_EQ(printer->GetService(ScannerService), nullptr);
    EXPECT_EQ(printer->GetService(""), nullptr);
    EXPECT_EQ(service->GetCharacteristic("garbage"), nullptr);
    EXPECT_EQ(write->Properties(),
              BluetoothPropertyFlag::Write | BluetoothPropertyFlag::WriteNoResponse);
}

TEST_F(SimulatedBle, AServiceRequestToADeviceOutOfRangeEndsWithNoServices) {
    const QList<BluetoothLEDevice*> devices = Discover(ble);
    ASSERT_EQ(devices.size(), 3);
    world->Find(SimulatedDevices::DemoScannerIdentifier)->SetInRange(false);
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverServices);
    QSignalSpy error(&ble, &BluetoothLE::OnError);
    // A device out of range still ends its service request, with the device and an empty list, and
    // one error signal gives the reason.
    ble.DiscoverServices(devices[1]);
    ASSERT_TRUE(end.wait(ScaledMs(2000)));
    EXPECT_EQ(end.at(0).at(0).value<BluetoothLEDevice*>(), devices[1]);
    EXPECT_TRUE(end.at(0).at(1).value<QList<BluetoothGattService*>>().isEmpty());
    EXPECT_EQ(error.count(), 1);
}

TEST_F(SimulatedBle, WritesArriveLaterInOrderEachAsOneWrite) {
    BluetoothLEDevice* printer = Connect(SimulatedDevices::DemoPrinterIdentifier);
    BluetoothGattCharacteristic* write = PrinterWriteOf(printer);
    ASSERT_TRUE(write);
    SimulatedCharacteristic* paper = world->DemoPrinter();
    QSignalSpy confirmed(&ble, &BluetoothLE::OnCharacteristicWrite);

    // The items value is 20 lines of 24 UTF-8 bytes (the Ă takes two) plus 7 for the trailer, 487
    // bytes. That is more than a 185-MTU packet carries yet under the 512 a with-response write
    // allows, so it must arrive as a single write.
    const QString header = "! 0 0 200 330 1\nT 4 0 28 94 Comanda Nr.:$.nrCMD.$\nPRINT\n\n";
    const QString items = QString("T 5 0 40 100 Lentila Ă\n").repeated(20) + "PRINT\n\n";
    // The value is taken when the write is queued: it is overwritten before the first write goes
    // out, yet both values arrive.
    write->SetValueAsString(header);
    ble.WriteCharacteristic(printer, write);
    write->SetValueAsString(items);
    printer->WriteCharacteristic(write);
    // Nothing reaches the device until the event loop runs.
    EXPECT_TRUE(paper->Writes().isEmpty()) << "a write is answered from the event loop";

    ASSERT_TRUE(QTest::qWaitFor([&] { return confirmed.count() == 2; }, ScaledMs(2000)));
    // Both writes arrive whole, in the order they were issued, each as one entry.
    EXPECT_EQ(paper->Writes(), QList<QByteArray>({header.toUtf8(), items.toUtf8()}));
    EXPECT_EQ(confirmed.at(0).at(0).value<BluetoothGattCharacteristic*>(), write);
    // Status 0 marks success.
    EXPECT_EQ(confirmed.at(0).at(1).toInt(), 0);
    // The demo printer's MTU is 185.
    EXPECT_EQ(ble.Mtu(printer), 185);

    // One write carries at most 512 bytes with response; a longer value is refused, not cut.
    write->SetValue(QByteArray(513, 'x'));
    try {
        ble.WriteCharacteristic(printer, write);
        ADD_FAILURE() << "a 513-byte write went out";
    } catch (const BluetoothLEError& e) {
        // The message names the byte count, the characteristic's UUID and the limit.
        EXPECT_STREQ(e.what(), "The value has 513 bytes; one write to "
                               "{38EB4A82-C570-11E3-9507-0002A5D5C51B} carries at most 512");
    }
    // The refused write sends nothing and confirms nothing.
    EXPECT_FALSE(confirmed.wait(QuietMs));
    EXPECT_EQ(paper->Writes().size(), 2);
}

TEST_F(SimulatedBle, FailuresComeLaterThroughTheSignalsOfSuccess) {
    BluetoothLEDevice* printer = Connect(SimulatedDevices::DemoPrinterIdentifier);
    BluetoothGattCharacteristic* write = PrinterWriteOf(printer);
    ASSERT_TRUE(write);
    SimulatedCharacteristic* paper = world->DemoPrinter();
    QSignalSpy confirmed(&ble, &BluetoothLE::OnCharacteristicWrite);
    QSignalSpy gone(&ble, &BluetoothLE::OnDisconnect);

    // A failing write does not throw. It comes back through OnCharacteristicWrite with a non-zero
    // status and leaves the device untouched.
    paper->SetWritesFail(true);
    write->SetValue("A");
    EXPECT_NO_THROW(ble.WriteCharacteristic(printer, write));
    ASSERT_TRUE(confirmed.wait(ScaledMs(2000)));
    EXPECT_NE(confirmed.at(0).at(1).toInt(), 0);
    EXPECT_TRUE(paper->Writes().isEmpty());
    paper->SetWritesFail(false);

    // A lost link fails every value still queued, then says it is gone.
    confirmed.clear();
    for (const char* value : {"B", "C", "D"}) {
        write->SetValue(value);
        ble.WriteCharacteristic(printer, write);
    }
    world->Find(SimulatedDevices::DemoPrinterIdentifier)->Disconnect();
    ASSERT_TRUE(gone.wait(ScaledMs(2000)));
    // All three queued writes must have failed before OnDisconnect fires, so a disconnect handler
    // never sees a write still pending.
    ASSERT_EQ(confirmed.count(), 3) << "failed before the disconnect was told";
    for (const QList<QVariant>& answer : confirmed)
        EXPECT_NE(answer.at(1).toInt(), 0);
    EXPECT_TRUE(paper->Writes().isEmpty());
    EXPECT_FALSE(printer->Connected());
    // Once the link drops, the device reports not connected and its service list is emptied.
    EXPECT_TRUE(printer->Services().isEmpty()) << "nothing of a link that is gone";

    // Dropping a link by hand does the same.
    QSignalSpy services(&ble, &BluetoothLE::OnEndDiscoverServices);
    // Services must be discovered again, which reconnects, before writing again.
    printer->DiscoverServices();
    ASSERT_TRUE(services.wait(ScaledMs(2000)));
    confirmed.clear();
    // With writes unanswered, the write stays pending; only the manual Disconnect ends it, with a
    // non-zero status.
    paper->SetWritesUnanswered(true);
    write->SetValue("E");
    ble.WriteCharacteristic(printer, write);
    EXPECT_FALSE(confirmed.wait(QuietMs));
    ble.Disconnect(printer);
    ASSERT_TRUE(gone.wait(ScaledMs(2000)));
    ASSERT_EQ(confirmed.count(), 1);
    EXPECT_NE(confirmed.at(0).at(1).toInt(), 0);
}

TEST_F(SimulatedBle, AConnectionThatFailsOrGoesUnansweredEndsWithItsReasonAndTheNextOneWorks) {
    // A limit of 200 ms keeps each unanswered case short and shows up in the reason as 0.2 s.
    world->SetRequestLimitMs(200);
    const QList<BluetoothLEDevice*> devices = Discover(ble);
    ASSERT_EQ(devices.size(), 3);
    BluetoothLEDevice* scanner = devices[1];
    SimulatedDevice* device = world->Find(SimulatedDevices::DemoScannerIdentifier);
    // Each row spoils the next attempt through a pointer to a SimulatedDevice setter that takes a
    // count. disconnects is true only when the link was made before the discovery went silent, so
    // only that row also reports OnDisconnect.
    const struct {
        const char* what;
        void (SimulatedDevice::*spoil)(int);
        QString reason;
        bool disconnects; // it had connected before it went silent
    } cases[] = {
        {"out of range at connect time", &SimulatedDevice::SetConnectionFailures,
         "The connection to {5A1D0C3E-7B42-4C1E-9F00-00000000F002} failed", false},
        {"connection never answered", &SimulatedDevice::SetUnansweredConnections,
         "The device {5A1D0C3E-7B42-4C1E-9F00-00000000F002} did not answer within 0.2 s", false},
        {"discovery never answered", &SimulatedDevice::SetUnansweredDiscoveries,
         "The device {5A1D0C3E-7B42-4C1E-9F00-00000000F002} did not answer within 0.2 s", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (device->*c.spoil)(1);
        // Spies are made per row so every count starts at zero.
        QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverServices);
        QSignalSpy gone(&ble, &BluetoothLE::OnDisconnect);
        ble.DiscoverServices(scanner);
        ble.DiscoverServices(scanner); // joins the one under way
        ASSERT_TRUE(end.wait(ScaledMs(2000)));
        EXPECT_TRUE(end.at(0).at(1).value<QList<BluetoothGattService*>>().isEmpty());
        // ServiceError holds the failed request's reason with the device identifier; the
        // successful request below clears it.
        EXPECT_EQ(scanner->ServiceError(), c.reason);
        EXPECT_FALSE(scanner->Connected());
        EXPECT_EQ(gone.count(), c.disconnects ? 1 : 0);

        end.clear();
        ble.DiscoverServices(scanner);
        ASSERT_TRUE(end.wait(ScaledMs(2000)));
        EXPECT_EQ(end.at(0).at(1).value<QList<BluetoothGattService*>>().size(), 1);
        EXPECT_TRUE(scanner->Connected());
        EXPECT_TRUE(scanner->ServiceError().isEmpty());
        EXPECT_FALSE(end.wait(QuietMs)) << "one answer per request";
        ble.Disconnect(scanner);
        // gone counts the failure's disconnect, if any, plus this manual one: 1 for the first two
        // rows and 2 for the last.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.count() == (c.disconnects ? 2 : 1); },
                                    ScaledMs(2000)));
    }
}

TEST_F(SimulatedBle, OperationsThatCannotWorkThrowAndSendNothing) {
    BluetoothLEDevice* printer = Connect(SimulatedDevices::DemoPrinterIdentifier);
    BluetoothLEDevice* scanner = Connect(SimulatedDevices::DemoScannerIdentifier);
    ASSERT_TRUE(printer && scanner);
    BluetoothGattCharacteristic* write =
        printer->GetService(PrinterService)->GetCharacteristic(PrinterWrite);
    BluetoothGattCharacteristic* notify =
        scanner->GetService(ScannerService)->GetCharacteristic(ScannerNotify);
    BluetoothLE other(std::make_unique<SimulatedBackend>(world.get()));
    // A characteristic built on its own belongs to no device, so writing it is refused even though
    // its UUID matches the printer's.
    BluetoothGattCharacteristic loose(PrinterWrite, BluetoothPropertyFlag::Write);

    // Each refusal throws before anything is queued. The cases are wrong flags, a characteristic
    // of another device, one not in the device's list, null arguments, a device held by another
    // component, reading a write-only characteristic, and subscribing to one whose flags are only
    // Write and WriteNoResponse.
    EXPECT_THROW(ble.WriteCharacteristic(scanner, notify), BluetoothLEError) << "no Write flag";
    EXPECT_THROW(ble.WriteCharacteristic(scanner, write), BluetoothLEError) << "other device";
    EXPECT_THROW(ble.WriteCharacteristic(printer, &loose), BluetoothLEError) << "not listed";
    EXPECT_THROW(ble.WriteCharacteristic(printer, nullptr), BluetoothLEError);
    EXPECT_THROW(ble.WriteCharacteristic(nullptr, write), BluetoothLEError);
    EXPECT_THROW(other.WriteCharacteristic(printer, write), BluetoothLEError) << "other component";
    EXPECT_THROW(ble.ReadCharacteristic(printer, write), BluetoothLEError) << "no Read flag";
    EXPECT_THROW(printer->SetCharacteristicNotification(write, true), BluetoothLEError);
    EXPECT_TRUE(world->DemoPrinter()->Writes().isEmpty());

    // After the device drops the link, the write is refused for the connection state; only "not
    // connected" is required in the text.
    world->Find(SimulatedDevices::DemoPrinterIdentifier)->Disconnect();
    try {
        ble.WriteCharacteristic(printer, write);
        ADD_FAILURE() << "wrote to a disconnected printer";
    } catch (const BluetoothLEError& e) {
        EXPECT_NE(QString(e.what()).indexOf("not connected"), -1) << e.what();
    }
    EXPECT_TRUE(world->DemoPrinter()->Writes().isEmpty());
}

TEST_F(SimulatedBle, ScannedCodesArriveOnlyWhileSubscribed) {
    BluetoothLEDevice* scanner = Connect(SimulatedDevices::DemoScannerIdentifier);
    ASSERT_TRUE(scanner);
    BluetoothGattCharacteristic* code =
        scanner->GetService(ScannerService)->GetCharacteristic(ScannerNotify);
    // A second component connected to the same scanner, which never subscribes, checks that
    // notifications reach only the subscriber.
    BluetoothLE bystander(std::make_unique<SimulatedBackend>(world.get()));
    ASSERT_TRUE(Connect(SimulatedDevices::DemoScannerIdentifier, bystander));
    QSignalSpy read(&ble, &BluetoothLE::OnCharacteristicRead);
    QSignalSpy bystanderRead(&bystander, &BluetoothLE::OnCharacteristicRead);

    // Before any subscription, a notification reaches nobody.
    world->DemoScanner()->Notify("before");
    EXPECT_FALSE(read.wait(QuietMs));

    QSignalSpy subscribed(&ble, &BluetoothLE::OnSubscribed);
    scanner->SetCharacteristicNotification(code, true);
    // Subscribing is confirmed through OnSubscribed with the characteristic and status 0.
    ASSERT_TRUE(subscribed.wait(ScaledMs(2000)));
    EXPECT_EQ(subscribed.at(0).at(0).value<BluetoothGattCharacteristic*>(), code);
    EXPECT_EQ(subscribed.at(0).at(1).toInt(), 0);
    world->DemoScanner()->Notify("abc123\r\n");
    // A notification arrives as OnCharacteristicRead with status 0 and replaces the stored value.
    ASSERT_TRUE(read.wait(ScaledMs(2000)));
    EXPECT_EQ(read.at(0).at(0).value<BluetoothGattCharacteristic*>(), code);
    EXPECT_EQ(read.at(0).at(1).toInt(), 0);
    EXPECT_EQ(code->GetValueAsString(0, true), "abc123\r\n");

    // A notification carrying status 5 is passed on with that status, but its bytes are not
    // stored.
    world->DemoScanner()->NotifyValue("bad", 5);
    ASSERT_TRUE(read.wait(ScaledMs(2000)));
    EXPECT_EQ(read.at(1).at(1).toInt(), 5);
    EXPECT_EQ(code->GetValueAsString(), "abc123\r\n") << "a failed read keeps the stored value";

    scanner->SetCharacteristicNotification(code, false);
    // The pause lets the unsubscribe take effect before the next notification.
    QTest::qWait(QuietMs);
    world->DemoScanner()->Notify("after");
    EXPECT_FALSE(read.wait(QuietMs));
    EXPECT_EQ(bystanderRead.count(), 0) << "a component that did not subscribe heard a code";
}

TEST_F(SimulatedBle, ADisconnectIsReportedAndEndsTheSubscription) {
    BluetoothLEDevice* scanner = Connect(SimulatedDevices::DemoScannerIdentifier);
    ASSERT_TRUE(scanner);
    BluetoothGattCharacteristic* code =
        scanner->GetService(ScannerService)->GetCharacteristic(ScannerNotify);
    QSignalSpy subscribed(&ble, &BluetoothLE::OnSubscribed);
    scanner->SetCharacteristicNotification(code, true);
    ASSERT_TRUE(subscribed.wait(ScaledMs(2000)));
    QSignalSpy gone(&ble, &BluetoothLE::OnDisconnect);
    QSignalSpy read(&ble, &BluetoothLE::OnCharacteristicRead);

    // A disconnect from the device side is reported with the device pointer and ends the
    // subscription, so later notifications are dropped.
    world->Find(SimulatedDevices::DemoScannerIdentifier)->Disconnect();
    ASSERT_TRUE(gone.wait(ScaledMs(2000)));
    EXPECT_EQ(gone.at(0).at(0).value<BluetoothLEDevice*>(), scanner);
    world->DemoScanner()->Notify("lost");
    EXPECT_FALSE(read.wait(QuietMs));

    // The scanner comes back: services again and a new subscription, no device search.
    const int searches = world->DiscoveriesStarted();
    QSignalSpy services(&ble, &BluetoothLE::OnEndDiscoverServices);
    scanner->DiscoverServices();
    ASSERT_TRUE(services.wait(ScaledMs(2000)));
    // Rediscovery hands back the same characteristic pointer as before the disconnect.
    EXPECT_EQ(scanner->GetService(ScannerService)->GetCharacteristic(ScannerNotify), code);
    // A refused subscription is told later, not thrown; the next one is taken.
    world->Find(SimulatedDevices::DemoScannerIdentifier)->SetRefusedSubscriptions(1);
    subscribed.clear();
    scanner->SetCharacteristicNotification(code, true);
    ASSERT_TRUE(subscribed.wait(ScaledMs(2000)));
    // The refusal comes back with a non-zero status, and no notification is delivered while it
    // stands.
    EXPECT_NE(subscribed.at(0).at(1).toInt(), 0);
    world->DemoScanner()->Notify("refused");
    EXPECT_FALSE(read.wait(QuietMs));
    scanner->SetCharacteristicNotification(code, true);
    ASSERT_TRUE(subscribed.wait(ScaledMs(2000)));
    EXPECT_EQ(subscribed.at(1).at(1).toInt(), 0);
    world->DemoScanner()->Notify("back");
    ASSERT_TRUE(read.wait(ScaledMs(2000)));
    EXPECT_EQ(code->GetValueAsString(), "back");
    EXPECT_EQ(world->DiscoveriesStarted(), searches);
    // Only the first disconnect was reported; the refused subscription did not drop the link.
    EXPECT_EQ(gone.count(), 1);
}

TEST_F(SimulatedBle, AReadStoresTheDeviceValue) {
    BluetoothLEDevice* beacon = Connect(SimulatedDevices::DemoBeaconIdentifier);
    ASSERT_TRUE(beacon);
    // Short lower-case forms such as 180f and 2a19 find the same service and characteristic as the
    // full UUIDs.
    BluetoothGattCharacteristic* level = beacon->GetService("180f")->GetCharacteristic("2a19");
    ASSERT_TRUE(level);
    // The value is changed on the device side only; the component's copy stays 100 until the
    // read's answer arrives.
    world->Characteristic(SimulatedDevices::DemoBeaconIdentifier, "180F", "2A19")
        ->SetValue(QByteArray(1, 42));
    QSignalSpy read(&ble, &BluetoothLE::OnCharacteristicRead);
    beacon->ReadCharacteristic(level);
    EXPECT_EQ(level->GetValueAsUInt8(), 100) << "the value changes when the answer comes";
    ASSERT_TRUE(read.wait(ScaledMs(2000)));
    EXPECT_EQ(read.at(0).at(0).value<BluetoothGattCharacteristic*>(), level);
    EXPECT_EQ(level->GetValueAsUInt8(), 42);
}

TEST_F(SimulatedBle, ALostDeviceLeavesAnEmptyEntryInTheDiscoveredList) {
    const QList<BluetoothLEDevice*> devices = Discover(ble);
    ASSERT_EQ(devices.size(), 3);
    // Dropping a device clears its slot instead of removing it, so the other devices keep their
    // positions.
    world->Find(SimulatedDevices::DemoScannerIdentifier)->Drop();
    // The slot is cleared asynchronously, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ble.DiscoveredDevices()[1] == nullptr; }, 2000));
    EXPECT_EQ(ble.DiscoveredDevices(),
              (QList<BluetoothLEDevice*>{devices[0], nullptr, devices[2]}));
    // The object lives on for whoever holds it, and the next discovery lists it again.
    EXPECT_EQ(devices[1]->DeviceName(), "DEMO-SCANNER");
    // A new discovery puts the original object back into the cleared slot.
    EXPECT_EQ(Discover(ble), devices);
}
