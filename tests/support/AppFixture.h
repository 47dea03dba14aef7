#pragma once

#include "QStringPrint.h"
#include "TempHome.h"
#include "TestTime.h"

#include "tools/devgateway/DevGateway.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <map>
#include <memory>

class BluetoothLEBackend;
class FormHost;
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
    std::unique_ptr<SimulatedDevices> devices;
    FormHost* host = nullptr;
};
