/*
 * Builds and holds a set of simulated Bluetooth LE devices and finds them by identifier, then by
 * service and characteristic UUID. AddDevice makes each device a child of this object, appends it
 * and announces it. Characteristic chains Find with the device's own lookup. Demo fills a fresh
 * set with three fixed devices, and DemoPrinter and DemoScanner reach two of their characteristics
 * through Characteristic.
 */
#include "platform/ble/SimulatedDevices.h"

namespace {

const char* const PrinterService = "{38EB4A80-C570-11E3-9507-0002A5D5C51B}";
const char* const PrinterWrite = "{38EB4A82-C570-11E3-9507-0002A5D5C51B}";
const char* const ScannerService = "{0000FFF0-0000-1000-8000-00805F9B34FB}";
const char* const ScannerNotify = "{0000FFF1-0000-1000-8000-00805F9B34FB}";
const char* const BatteryService = "{0000180F-0000-1000-8000-00805F9B34FB}";
const char* const BatteryLevel = "{00002A19-0000-1000-8000-00805F9B34FB}";
const char* const BeaconSetting = "{5A1D0C3E-7B42-4C1E-9F00-0000000000B1}";

} // namespace

// The caller owns the returned set; the devices, as its children, go with it.
std::unique_ptr<SimulatedDevices> SimulatedDevices::Demo() {
    using enum BluetoothPropertyFlag;
    auto devices = std::make_unique<SimulatedDevices>();
    devices->AddDevice({DemoPrinterIdentifier,
                        "DEMO-PRINTER",
                        "5A:1D:0C:3E:F0:01",
                        {{PrinterService, {{PrinterWrite, Write | WriteNoResponse, {}}}}}});
    devices->AddDevice({DemoScannerIdentifier,
                        "DEMO-SCANNER",
                        "5A:1D:0C:3E:F0:02",
                        {{ScannerService, {{ScannerNotify, Read | Notify, {}}}}}});
    // A printer negotiates a larger MTU; the scanner keeps the default one.
    devices->Find(DemoPrinterIdentifier)->SetMtu(185);
    // The beacon's battery level starts as one byte holding 100.
    devices->AddDevice({DemoBeaconIdentifier,
                        "DEMO-BEACON",
                        "5A:1D:0C:3E:F0:03",
                        {{BatteryService,
                          {{BatteryLevel, Read | Notify, QByteArray(1, 100)},
                           {BeaconSetting, Read | Write, QByteArray("\x34\x12", 2)}}}}});
    return devices;
}

SimulatedDevices::SimulatedDevices(QObject* parent) : QObject(parent) {}

SimulatedDevice* SimulatedDevices::AddDevice(const SimulatedDeviceDescription& description) {
    // Parented to this set, so Qt deletes the device with it; devices_ only lists the pointers.
    auto* device = new SimulatedDevice(description, this);
    devices_.append(device);
    // Emitted after the append, so a slot that calls Find or Devices already sees the new device.
    emit DeviceAdded(device);
    return device;
}

SimulatedDevice* SimulatedDevices::Find(const QString& identifier) const {
    // Exact, case-sensitive string comparison, so braces and letter case must match; with
    // duplicate identifiers the first one added wins.
    for (SimulatedDevice* device : devices_)
        if (device->Identifier() == identifier)
            return device;
    return nullptr;
}

SimulatedCharacteristic* SimulatedDevices::Characteristic(const QString& identifier,
                                                          const QString& serviceUuid,
                                                          const QString& characteristicUuid) const {
    SimulatedDevice* device = Find(identifier);
    // Null when the identifier is unknown, without asking any device.
    return device ? device->Characteristic(serviceUuid, characteristicUuid) : nullptr;
}

SimulatedCharacteristic* SimulatedDevices::DemoPrinter() const {
    return Characteristic(DemoPrinterIdentifier, PrinterService, PrinterWrite);
}

SimulatedCharacteristic* SimulatedDevices::DemoScanner() const {
    return Characteristic(DemoScannerIdentifier, ScannerService, ScannerNotify);
}
