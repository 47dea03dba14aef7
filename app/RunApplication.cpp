/*
 * Builds the forms with two Bluetooth LE components, each on its own backend from the factory. It
 * shows the host window and Form1, then runs the caller's hook, then the event loop. The host is
 * deleted only after the loop has returned.
 */
#include "RunApplication.h"

#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEBackend.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FormHost.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

#include <QApplication>

int RunApplication(const BackendFactory& makeBackend, const std::function<void()>& beforeLoop) {
    InstallErrorReport();
    FormHost* host =
        CreateApplicationForms(new BluetoothLE(makeBackend()), new BluetoothLE(makeBackend()));
    host->setWindowTitle(QStringLiteral("LensOrders"));
    host->resize(1024, 768);
    host->show();
    Form1->Show();
    if (beforeLoop)
        beforeLoop();
    // Ends once the tasks have: none of them can reach a form after its deletion.
    const int result = RunEventLoop();
    delete host;
    return result;
}
