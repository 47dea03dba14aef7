#include "RunApplication.h"
#include "SimulatedDevicesWindow.h"

#include "platform/ble/SimulatedBackend.h"
#include "platform/ble/SimulatedDevices.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<SimulatedDevices> devices = SimulatedDevices::Demo();
    // A phone's pace: a connection takes a moment, each packet a few milliseconds, so a ticket
    // visibly streams and a drop or a failure can be seen to land mid-ticket.
    devices->SetConnectDelay(300);
    devices->SetWriteDelay(8);
    SimulatedDevicesWindow window(devices.get());
    // Closing the application window ends the demo; this one goes with it.
    window.setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &QWidget::hide);
    return RunApplication([&devices] { return std::make_unique<SimulatedBackend>(devices.get()); },
                          [&window] {
                              // Beside the 1024-wide application window rather than over it.
                              window.move(1040, 0);
                              window.show();
                          });
}
