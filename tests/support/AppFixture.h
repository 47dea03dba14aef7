// The fixture of a whole application for the form tests.
#pragma once

#include "QStringPrint.h"
#include "TestTime.h"

#include "tools/devgateway/DevGateway.h"
#include "tools/harness/TempHome.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <map>
#include <memory>

class BluetoothLEBackend;
class FormHost;
class GatewayProcess;
class SimulatedDevices;

// A whole application for a form test: a fresh documents folder, the substitute gateway on
// 127.0.0.1, simulated Bluetooth LE devices with quick discoveries, and the six forms.
class AppFixture : public ::testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    // Settings written to the settings file before the forms are made. "url" defaults to the
    // gateway and "idAgent" to the first sample agent.
    std::map<QString, QString> settings;
    // The scanner component's radio; the simulated devices when not set.
    std::function<std::unique_ptr<BluetoothLEBackend>()> scannerBackend;

    // Starts the substitute gateway as a program of its own and points "url" at it, and the
    // server address of an application already started; for a test whose threads the gateway in
    // this process would order for ThreadSanitizer (see GatewayProcess.h). False when it did not
    // start.
    bool UseGatewayProcess();
    // Writes the settings file, creates the forms and shows the main menu.
    void StartApplication();
    // Waits until the reference download under way has applied its result; the limit is scaled.
    bool WaitForDownload(int timeoutMs = 10000);
    // Waits for the start-up download and the printer search after it, then closes the
    // search's report that no printer is set.
    bool WaitForStartup();
    void TearDownApplication();

    TempHome home;
    DevGateway gateway;
    // The gateway of UseGatewayProcess().
    std::unique_ptr<GatewayProcess> process;
    std::unique_ptr<SimulatedDevices> devices;
    FormHost* host = nullptr;
};
