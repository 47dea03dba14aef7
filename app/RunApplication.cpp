#include "RunApplication.h"

#include "platform/ble/BluetoothLE.h"
#include "platform/ble/BluetoothLEBackend.h"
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
    const int result = QApplication::exec();
    delete host;
    return result;
}
