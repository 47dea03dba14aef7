// Development tool: the Bluetooth LE device explorer alone, on the simulated demo devices.
#include "SimulatedDevicesWindow.h"

#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FormHost.h"
#include "shell/Unit7.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallErrorReport();
    std::unique_ptr<SimulatedDevices> devices = SimulatedDevices::Demo();
    SimulatedDevicesWindow window(devices.get());
    auto* host = new FormHost;
    host->setWindowTitle(QStringLiteral("Form7"));
    host->resize(960, 646);
    auto* explorer =
        new TForm7([&devices] { return std::make_unique<SimulatedBackend>(devices.get()); });
    host->AddForm(explorer);
    // Queued, so quit runs only after the form's close handling has returned.
    QObject::connect(explorer, &Form::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    explorer->Show();
    // Just right of the 960-wide host window.
    window.move(980, 0);
    window.show();
    const int result = QApplication::exec();
    // Deleted only after exec has returned, with nothing left running on the forms.
    delete host;
    return result;
}
