#include "platform/ble/QtBluetoothBackend.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEError.h"
#include "platform/ble/QtBluetoothMapping.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QSignalSpy>

#include <gtest/gtest.h>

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
    EXPECT_FALSE(end.wait(100));
}

TEST(QtBluetoothMapping, PropertyFlagsAreTranslatedNotCopied) {
    // The two flag sets order their bits differently; only Broadcast shares its bit.
    using Q = QLowEnergyCharacteristic;
    using Our = BluetoothPropertyFlag;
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
    for (const Case& c : cases)
        EXPECT_EQ(PropertiesFromQt(c.qt), c.ours) << int(c.qt);
}

TEST(QtBluetoothMapping, LongValuesGoInChunksOfTheMtu) {
    struct Case {
        int mtu;
        int chunk;
    } sizes[] = {{-1, 20}, {0, 20}, {22, 20}, {23, 20}, {185, 182}, {517, 514}};
    for (const auto& c : sizes)
        EXPECT_EQ(ChunkSize(c.mtu), c.chunk) << c.mtu;

    const QByteArray label = QByteArray("PRINT\n").repeated(8); // 48 bytes
    EXPECT_EQ(SplitIntoChunks(label, 20),
              QList<QByteArray>({label.left(20), label.mid(20, 20), label.mid(40)}));
    EXPECT_EQ(SplitIntoChunks(label.left(40), 20),
              QList<QByteArray>({label.left(20), label.mid(20, 20)}));
    EXPECT_EQ(SplitIntoChunks(label, 514), QList<QByteArray>({label}));
    EXPECT_EQ(SplitIntoChunks({}, 20), QList<QByteArray>({QByteArray()}));
}

TEST(QtBluetoothMapping, TheIdentifierIsTheDeviceUuidElseTheAddress) {
    const QBluetoothDeviceInfo byAddress(QBluetoothAddress("aa:bb:cc:dd:ee:0f"), "P", 0);
    EXPECT_EQ(DeviceIdentifier(byAddress), "AA:BB:CC:DD:EE:0F");
    const QBluetoothDeviceInfo byUuid(
        QBluetoothUuid(QString("{5a1d0c3e-7b42-4c1e-9f00-00000000f001}")), "P", 0);
    EXPECT_EQ(DeviceIdentifier(byUuid), "{5A1D0C3E-7B42-4C1E-9F00-00000000F001}");
}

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
