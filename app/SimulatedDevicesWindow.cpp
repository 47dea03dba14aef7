/*
 * Builds a control window over SimulatedDevices in which each checkbox, spin box and button is
 * wired in the constructor to the demo printer or scanner, found by identifier. Bytes written to
 * the printer's characteristic reach PrinterWritten, which appends them to a log file and shows
 * them decoded. Scan sends the typed code and CR LF to the scanner as notifications cut to one
 * link packet each. The drop setting is sent as a whole by ApplyDropAfterLabels whenever either of
 * its two controls changes. Every handler dereferences devices_, so the devices must outlive the
 * window.
 */
#include "SimulatedDevicesWindow.h"

#include "platform/ble/SimulatedDevice.h"
#include "platform/ble/SimulatedDevices.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

SimulatedDevicesWindow::SimulatedDevicesWindow(SimulatedDevices* devices, QWidget* parent)
    : QWidget(parent), devices_(devices) {
    setWindowTitle(QStringLiteral("Simulated devices"));
    setObjectName("SimulatedDevicesWindow");
    resize(480, 600);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("DEMO-PRINTER receives:"), this));
    printerOutput_ = new QPlainTextEdit(this);
    printerOutput_->setObjectName("PrinterOutput");
    printerOutput_->setAccessibleName(QStringLiteral("Printer output"));
    printerOutput_->setReadOnly(true);
    printerOutput_->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(printerOutput_, 1);

    auto* printerRow = new QHBoxLayout;
    printerOn_ = new QCheckBox(QStringLiteral("Printer on"), this);
    printerOn_->setObjectName("PrinterOn");
    // Set before the connections further down, so no handler runs for this starting state.
    printerOn_->setChecked(true);
    writesFail_ = new QCheckBox(QStringLiteral("Writes fail"), this);
    writesFail_->setObjectName("WritesFail");
    printerRow->addWidget(printerOn_);
    printerRow->addWidget(writesFail_);
    printerRow->addStretch(1);
    layout->addLayout(printerRow);

    auto* dropRow = new QHBoxLayout;
    dropsAfter_ = new QCheckBox(QStringLiteral("Printer drops after"), this);
    dropsAfter_->setObjectName("PrinterDropsAfter");
    dropsAfter_->setAccessibleName(dropsAfter_->text());
    dropsAfter_->setToolTip(QStringLiteral("The printer loses its link each time it has "
                                           "received this many whole labels"));
    dropLabels_ = new QSpinBox(this);
    dropLabels_->setObjectName("PrinterDropLabels");
    dropLabels_->setAccessibleName(QStringLiteral("Labels before the printer drops"));
    // The count never goes below 1, because ApplyDropAfterLabels uses 0 to mean the printer does
    // not drop.
    dropLabels_->setRange(1, 99);
    dropLabels_->setValue(1);
    dropLabels_->setSuffix(QStringLiteral(" label"));
    dropRow->addWidget(dropsAfter_);
    dropRow->addWidget(dropLabels_);
    dropRow->addStretch(1);
    layout->addLayout(dropRow);

    auto* scanRow = new QHBoxLayout;
    auto* codeLabel = new QLabel(QStringLiteral("Scanner code"), this);
    scannerCode_ = new QLineEdit(this);
    scannerCode_->setObjectName("ScannerCode");
    scannerCode_->setAccessibleName(QStringLiteral("Scanner code"));
    codeLabel->setBuddy(scannerCode_);
    auto* scan = new QPushButton(QStringLiteral("Scan"), this);
    scan->setObjectName("Scan");
    scanRow->addWidget(codeLabel);
    scanRow->addWidget(scannerCode_, 1);
    scanRow->addWidget(scan);
    layout->addLayout(scanRow);

    auto* scannerRow = new QHBoxLayout;
    // Off takes the scanner out of range, which drops its connection, as switching it off does.
    scannerOn_ = new QCheckBox(QStringLiteral("Scanner on"), this);
    scannerOn_->setObjectName("ScannerOn");
    scannerOn_->setChecked(true);
    // Used up by the next connection; the application's reconnection tries again.
    scannerFails_ = new QPushButton(QStringLiteral("Scanner fails next connection"), this);
    scannerFails_->setObjectName("ScannerFailsNextConnection");
    scannerFails_->setAccessibleName(scannerFails_->text());
    scannerRow->addWidget(scannerOn_);
    scannerRow->addWidget(scannerFails_);
    scannerRow->addStretch(1);
    layout->addLayout(scannerRow);

    connect(scannerOn_, &QCheckBox::toggled, this, [this](bool on) {
        devices_->Find(SimulatedDevices::DemoScannerIdentifier)->SetInRange(on);
    });
    connect(scannerFails_, &QPushButton::clicked, this, [this] {
        devices_->Find(SimulatedDevices::DemoScannerIdentifier)->SetConnectionFailures(1);
    });
    connect(scan, &QPushButton::clicked, this, &SimulatedDevicesWindow::Scan);
    connect(scannerCode_, &QLineEdit::returnPressed, this, &SimulatedDevicesWindow::Scan);
    // Each write to the printer's characteristic arrives here as one piece. A piece may be only
    // part of a label or of a character.
    connect(devices_->DemoPrinter(), &SimulatedCharacteristic::Written, this,
            &SimulatedDevicesWindow::PrinterWritten);
    // Off: out of range, so the printer is missing from discoveries and gives no services.
    connect(printerOn_, &QCheckBox::toggled, this, [this](bool on) {
        devices_->Find(SimulatedDevices::DemoPrinterIdentifier)->SetInRange(on);
    });
    connect(writesFail_, &QCheckBox::toggled, this,
            [this](bool fail) { devices_->DemoPrinter()->SetWritesFail(fail); });
    connect(dropsAfter_, &QCheckBox::toggled, this, &SimulatedDevicesWindow::ApplyDropAfterLabels);
    // The suffix follows the count, as in "1 label" or "2 labels". The new count is sent at once,
    // but it only takes effect while "Printer drops after" is checked; otherwise 0 is sent again.
    connect(dropLabels_, &QSpinBox::valueChanged, this, [this](int labels) {
        dropLabels_->setSuffix(labels == 1 ? QStringLiteral(" label") : QStringLiteral(" labels"));
        ApplyDropAfterLabels();
    });
}

// Static, so the path can be found without a window: demo-printer.cpcl in the user's writable
// documents folder.
QString SimulatedDevicesWindow::PrinterLogPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("demo-printer.cpcl"));
}

void SimulatedDevicesWindow::PrinterWritten(const QByteArray& bytes) {
    // Opened in append mode for each write and closed when log goes out of scope. If it cannot be
    // opened, the bytes are still shown but not logged.
    QFile log(PrinterLogPath());
    if (log.open(QIODevice::Append))
        log.write(bytes);
    // Moving to the end first keeps new output after the earlier output, even if the user has
    // clicked elsewhere in the view.
    printerOutput_->moveCursor(QTextCursor::End);
    // The decoder keeps its state between calls, so an incomplete UTF-8 sequence at the end of one
    // write is completed by the next.
    printerOutput_->insertPlainText(printerText_.decode(bytes));
}

void SimulatedDevicesWindow::ApplyDropAfterLabels() {
    devices_->Find(SimulatedDevices::DemoPrinterIdentifier)
        ->SetDropAfterLabels(dropsAfter_->isChecked() ? dropLabels_->value() : 0);
}

void SimulatedDevicesWindow::Scan() {
    // An empty field still sends CR LF alone.
    const QByteArray bytes = (scannerCode_->text() + QStringLiteral("\r\n")).toUtf8();
    // A notification carries what one packet of the scanner's link holds.
    const int packet =
        std::max(devices_->Find(SimulatedDevices::DemoScannerIdentifier)->Mtu() - 3, 1);
    SimulatedCharacteristic* scanner = devices_->DemoScanner();
    // mid gives a shorter last piece when the bytes do not divide evenly by packet.
    for (qsizetype at = 0; at < bytes.size(); at += packet)
        scanner->NotifyValue(bytes.mid(at, packet));
}
