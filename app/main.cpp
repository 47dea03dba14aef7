/*
 * Starts the application with every Bluetooth LE component on a Qt Bluetooth backend.
 */
#include "RunApplication.h"

#include "platform/ble/QtBluetoothBackend.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return RunApplication([] { return std::make_unique<QtBluetoothBackend>(); });
}
