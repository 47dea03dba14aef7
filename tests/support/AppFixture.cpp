// The fixture of a whole application for the form tests.
#include "AppFixture.h"

#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FormHost.h"
#include "shell/SettingsFile.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit2.h"
#include "state/AppState.h"
#include "tools/harness/GatewayProcess.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

AppFixture::AppFixture() : devices(SimulatedDevices::Demo()) {
    devices->SetDiscoveryDuration(5);
    EXPECT_TRUE(gateway.Start());
    settings["url"] = QString::fromStdString(gateway.Address());
    settings["idAgent"] = QString::fromStdString(gateway.Data().agents.front().id);
    // The demo scanner is the stored one, as after a scanner search and a save.
    settings["numeBarCode"] = "DEMO-SCANNER";
    settings["IdentBarCode"] = SimulatedDevices::DemoScannerIdentifier;
}

AppFixture::~AppFixture() {
    TearDownApplication();
}

bool AppFixture::UseGatewayProcess() {
    process = std::make_unique<GatewayProcess>();
    if (process->Address().isEmpty())
        return false;
    settings["url"] = process->Address();
    // An application already started takes it as an address typed in the settings.
    if (host)
        Form2->Edit5->setText(process->Address());
    return true;
}

void AppFixture::StartApplication() {
    ResetAppState();
    InstallErrorReport();
    SettingsFile file;
    for (const auto& [key, value] : settings)
        file.WriteString(key, value);
    std::unique_ptr<BluetoothLEBackend> scanner =
        scannerBackend ? scannerBackend() : std::make_unique<SimulatedBackend>(devices.get());
    host =
        CreateApplicationForms(new BluetoothLE(std::make_unique<SimulatedBackend>(devices.get())),
                               new BluetoothLE(std::move(scanner)));
    host->resize(1024, 768);
    host->show();
    Form1->Show();
}

bool AppFixture::WaitForDownload(int timeoutMs) {
    return QTest::qWaitFor([] { return Form1 && !Form1->DownloadRunning(); }, ScaledMs(timeoutMs));
}

bool AppFixture::WaitForStartup() {
    if (!WaitForDownload() ||
        !QTest::qWaitFor([] { return !Form1->BluetoothLE1->IsDiscovering(); }, ScaledMs(10000)))
        return false;
    const QString noPrinter =
        QStringLiteral("Nu este setata nici o imprimanta, mergi la setari...");
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->text() == noPrinter)
            box->close();
    // Closed messages are deleted later and take the activation with them: let that happen
    // and give it back, or a press made next would lose its button's focus mid-click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(10);
    host->activateWindow();
    return QTest::qWaitForWindowActive(host);
}

void AppFixture::TearDownApplication() {
    if (!host)
        return;
    gateway.ReleaseHeld();
    if (process)
        process->ReleaseHeld();
    WaitForTasks();
    CloseAllMessages();
    delete host;
    host = nullptr;
    // What the forms left for later deletion (the grids' scrollers among it) goes now, while
    // the application object and its gesture manager are still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
