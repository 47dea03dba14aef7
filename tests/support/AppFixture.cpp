#include "AppFixture.h"

#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FormHost.h"
#include "shell/AppState.h"
#include "shell/SettingsFile.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

#include <QTest>

AppFixture::AppFixture() : devices(SimulatedDevices::Demo()) {
    devices->SetDiscoveryDuration(5);
    EXPECT_TRUE(gateway.Start());
    settings["url"] = QString::fromStdString(gateway.Address());
    settings["idAgent"] = QString::fromStdString(gateway.Data().agents.front().id);
}

AppFixture::~AppFixture() {
    TearDownApplication();
}

void AppFixture::StartApplication() {
    ResetAppState();
    InstallErrorReport();
    SettingsFile file;
    for (const auto& [key, value] : settings)
        file.WriteString(key, value);
    host =
        CreateApplicationForms(new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())),
                               new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())));
    host->resize(1024, 768);
    host->show();
    Form1->Show();
}

bool AppFixture::WaitForDownload(int timeoutMs) {
    return QTest::qWaitFor([] { return Form1 && !Form1->DownloadRunning(); }, ScaledMs(timeoutMs));
}

void AppFixture::TearDownApplication() {
    if (!host)
        return;
    gateway.ReleaseHeld();
    WaitForTasks();
    CloseAllMessages();
    delete host;
    host = nullptr;
}
