#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class SimulatedDevices;

// The demo's stand-in for the hardware: shows what was sent to the printer (and appends it to
// demo-printer.cpcl in the documents folder), switches the printer off or makes its writes fail,
// and lets the user "scan" a code.
class SimulatedDevicesWindow : public QWidget {
    Q_OBJECT
public:
    explicit SimulatedDevicesWindow(SimulatedDevices* devices, QWidget* parent = nullptr);

    static QString PrinterLogPath();
    // A scanned code goes out in packets of at most this many bytes, as a scanner's do.
    static constexpr int ScannerPacketBytes = 20;

private:
    void PrinterWritten(const QByteArray& bytes);
    void Scan();

    SimulatedDevices* devices_;
    QPlainTextEdit* printerOutput_;
    QCheckBox* printerOn_;
    QCheckBox* writesFail_;
    QLineEdit* scannerCode_;
    QCheckBox* scannerOn_;
};
