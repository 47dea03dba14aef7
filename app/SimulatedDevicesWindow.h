#pragma once

#include <QStringDecoder>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class SimulatedDevices;

// The demo's stand-in for the hardware: shows what was sent to the printer (and appends it to
// demo-printer.cpcl in the documents folder), switches the printer off, makes its writes fail
// or its link drop after some labels, lets the user "scan" a code and makes the scanner's next
// connection fail.
class SimulatedDevicesWindow : public QWidget {
    Q_OBJECT
public:
    explicit SimulatedDevicesWindow(SimulatedDevices* devices, QWidget* parent = nullptr);

    static QString PrinterLogPath();

private:
    void PrinterWritten(const QByteArray& bytes);
    void ApplyDropAfterLabels();
    void Scan();

    SimulatedDevices* devices_;
    QPlainTextEdit* printerOutput_;
    // A character may be split between two pieces written.
    QStringDecoder printerText_{QStringDecoder::Utf8};
    QCheckBox* printerOn_;
    QCheckBox* writesFail_;
    QCheckBox* dropsAfter_;
    QSpinBox* dropLabels_;
    QLineEdit* scannerCode_;
    QCheckBox* scannerOn_;
    QPushButton* scannerFails_;
};
