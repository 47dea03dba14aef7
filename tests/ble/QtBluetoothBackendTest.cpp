// The Qt Bluetooth LE backend: its error texts, flag mapping, write sizes, failed connections.
#include "platform/ble/QtBluetoothBackend.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEBackend.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/BluetoothLEStreamWriter.h"
#include "platform/ble/QtBluetoothMapping.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QSignalSpy>

#include "support/QStringPrint.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

// Runs only on a machine with no Bluetooth adapter. There the real backend must refuse discovery
// by throwing the same text the simulated NoAdapter case gives. A second attempt must behave the
// same way, which shows that a failed start leaves no discovery running.
TEST(QtBluetoothBackend, WithoutAnAdapterDiscoveryThrowsAClearText) {
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    BluetoothLE ble(std::make_unique<QtBluetoothBackend>());
    QSignalSpy end(&ble, &BluetoothLE::OnEndDiscoverDevices);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ble.DiscoverDevices(4000);
            ADD_FAILURE() << "no exception without an adapter";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Bluetooth LE is not available: no adapter");
        }
        EXPECT_FALSE(ble.IsDiscovering());
    }
    EXPECT_EQ(ble.BackendName(), "QtBluetoothBackend");
    // A start that threw never began, so no end signal may follow; waiting 100 ms shows nothing
    // was queued.
    EXPECT_FALSE(end.wait(100));
}

TEST(QtBluetoothMapping, PropertyFlagsAreTranslatedNotCopied) {
    // The two flag sets order their bits differently; only Broadcast shares its bit.
    using Q = QLowEnergyCharacteristic;
    using Our = BluetoothPropertyFlag;
    // Each row pairs a Qt property set with the flags PropertiesFromQt must return; the empty
    // Unknown set maps to no flags at all.
    struct Case {
        Q::PropertyTypes qt;
        BluetoothPropertyFlags ours;
    } cases[] = {
        {Q::Unknown, {}},
        {Q::Write | Q::WriteNoResponse, Our::Write | Our::WriteNoResponse},
        {Q::Read | Q::Notify | Q::Indicate, Our::Read | Our::Notify | Our::Indicate},
        {Q::Broadcasting | Q::WriteSigned | Q::ExtendedProperty,
         Our::Broadcast | Our::SignedWrite | Our::ExtendedProps},
    };
    // The raw Qt value is printed on failure so the wrong row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(PropertiesFromQt(c.qt), c.ours) << int(c.qt);
}

TEST(BluetoothLEWrites, OneWriteCarriesWhatItsModeAllowsAStreamWhatAPacketCarries) {
    using enum BluetoothWriteMode;
    // Read down the rows: without response and for a stream's pieces the size is the MTU minus 3,
    // so 185 gives 182 and 517 gives 514, while -1 and 0 give the same 20 as an MTU of 23. With
    // response one write may still carry 512 bytes whatever the MTU, but a stream is cut into
    // packet-sized pieces. Signed takes the MTU minus 15: 23 gives 8, 185 gives 170.
    struct Case {
        BluetoothWriteMode mode;
        int mtu;
        int write;  // at most, in one write
        int stream; // a stream's pieces
    } cases[] = {
        {WithResponse, -1, 512, 20},
        {WithResponse, 23, 512, 20},
        {WithResponse, 185, 512, 182},
        {WithResponse, 517, 512, 514},
        {WithoutResponse, 0, 20, 20},
        {WithoutResponse, 185, 182, 182},
        {Signed, 23, 8, 8},
        {Signed, 185, 170, 170},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BluetoothLE::MaxWriteBytes(c.mode, c.mtu), c.write)
            << int(c.mode) << " " << c.mtu;
        EXPECT_EQ(BluetoothLEStreamWriter::PieceBytes(c.mode, c.mtu), c.stream)
            << int(c.mode) << " " << c.mtu;
    }
}

TEST(QtBluetoothMapping, TheIdentifierIsTheDeviceUuidElseTheAddress) {
    // A device known by address yields the upper-case address even when it was built from lower
    // case.
    const QBluetoothDeviceInfo byAddress(QBluetoothAddress("aa:bb:cc:dd:ee:0f"), "P", 0);
    EXPECT_EQ(DeviceIdentifier(byAddress), "AA:BB:CC:DD:EE:0F");
    // A device known by UUID yields the braced, upper-case UUID instead.
    const QBluetoothDeviceInfo byUuid(
        QBluetoothUuid(QString("{5a1d0c3e-7b42-4c1e-9f00-00000000f001}")), "P", 0);
    EXPECT_EQ(DeviceIdentifier(byUuid), "{5A1D0C3E-7B42-4C1E-9F00-00000000F001}");
    // A link made again from the identifier alone reaches the same device.
    for (const QString& id :
         {QString("AA:BB:CC:DD:EE:0F"), QString("{5A1D0C3E-7B42-4C1E-9F00-00000000F001}")}) {
        // DeviceInfoFromIdentifier must rebuild a valid LE device whose identifier matches the
        // text exactly. This is what lets an identifier kept from an earlier search be connected
        // without searching again.
        const QBluetoothDeviceInfo again = DeviceInfoFromIdentifier(id);
        EXPECT_TRUE(again.isValid()) << id.toStdString();
        EXPECT_EQ(DeviceIdentifier(again), id);
        EXPECT_TRUE(again.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    // Empty text, a plain word, a malformed UUID and a truncated address must each give an invalid
    // device info rather than a guess.
    for (const char* bad : {"", "printer", "{not-a-uuid}", "AA:BB"})
        EXPECT_FALSE(DeviceInfoFromIdentifier(bad).isValid()) << bad;
}

// Each agent error picks an availability, and UnavailableText turns that into the user's text. The
// listed errors get fixed wording, while InputOutputError falls back to the Qt error string passed
// as the second argument.
TEST(QtBluetoothMapping, AgentErrorsBecomeTheUnavailableTexts) {
    using Agent = QBluetoothDeviceDiscoveryAgent;
    struct Case {
        Agent::Error error;
        const char* text;
    } cases[] = {
        {Agent::InvalidBluetoothAdapterError, "Bluetooth LE is not available: no adapter"},
        {Agent::PoweredOffError, "Bluetooth LE is not available: switched off"},
        {Agent::MissingPermissionsError, "Bluetooth LE is not available: no permission"},
        {Agent::LocationServiceTurnedOffError,
         "Bluetooth LE is not available: location services are off"},
        {Agent::UnsupportedPlatformError,
         "Bluetooth LE is not available: not supported on this device"},
        {Agent::InputOutputError,
         "Bluetooth LE is not available: Cannot find valid Bluetooth adapter."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnavailableText(AvailabilityFromAgentError(c.error),
                                  "Cannot find valid Bluetooth adapter."),
                  QString(c.text))
            << int(c.error);
}

// Without an adapter, DiscoverServices by identifier must not throw. It reports ServicesFailed
// later, with the identifier and a non-empty reason, and a repeat request must run again rather
// than stay stuck behind the first.
TEST(QtBluetoothBackend, AServiceRequestThatCannotConnectEndsFailedAndTheNextStartsAfresh) {
    if (!QBluetoothLocalDevice::allDevices().isEmpty())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    QtBluetoothBackend backend;
    QSignalSpy failed(&backend, &BluetoothLEBackend::ServicesFailed);
    QSignalSpy found(&backend, &BluetoothLEBackend::ServicesDiscovered);
    QSignalSpy gone(&backend, &BluetoothLEBackend::Disconnected);
    // A device known by its identifier alone, as one remembered from an earlier search.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Qt reports the missing adapter from inside the connect; the failure still comes later.
        backend.DiscoverServices("AA:BB:CC:DD:EE:0F");
        // Checking the count right after the call proves the failure is queued, not emitted from
        // inside DiscoverServices.
        EXPECT_EQ(failed.count(), attempt);
        // The wait allows the backend's own request limit plus two seconds, scaled for slow
        // machines.
        ASSERT_TRUE(failed.wait(ScaledMs(kBluetoothRequestLimitMs + 2000))) << attempt;
        EXPECT_EQ(failed.count(), attempt + 1);
        EXPECT_EQ(failed.last().at(0).toString(), "AA:BB:CC:DD:EE:0F");
        EXPECT_FALSE(failed.last().at(1).toString().isEmpty());
    }
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(gone.count(), 0) << "it never connected";
    // A device that never connected still reports the default ATT MTU.
    EXPECT_EQ(backend.Mtu("AA:BB:CC:DD:EE:0F"), kDefaultAttMtu);
    // Text that is neither an address nor a UUID is refused at once, as is a write to a device
    // with no link.
    EXPECT_THROW(backend.DiscoverServices("not a device"), BluetoothLEError);
    EXPECT_THROW(backend.Write({"AA:BB:CC:DD:EE:0F", 0, 0}, "x", BluetoothWriteMode::WithResponse),
                 BluetoothLEError);
}
