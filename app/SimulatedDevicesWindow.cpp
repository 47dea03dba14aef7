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
#include <QStandardPaths>
#include <QVBoxLayout>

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
    printerOn_->setChecked(true);
    writesFail_ = new QCheckBox(QStringLiteral("Writes fail"), this);
    writesFail_->setObjectName("WritesFail");
    printerRow->addWidget(printerOn_);
    printerRow->addWidget(writesFail_);
    printerRow->addStretch(1);
    layout->addLayout(printerRow);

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
    // Off takes the scanner out of range, which drops its connection, as switching it off does.
    scannerOn_ = new QCheckBox(QStringLiteral("Scanner on"), this);
    scannerOn_->setObjectName("ScannerOn");
    scannerOn_->setChecked(true);
    layout->addWidget(scannerOn_);
    connect(scannerOn_, &QCheckBox::toggled, this, [this](bool on) {
        devices_->Find(SimulatedDevices::DemoScannerIdentifier)->SetInRange(on);
    });

    connect(scan, &QPushButton::clicked, this, &SimulatedDevicesWindow::Scan);
    connect(scannerCode_, &QLineEdit::returnPressed, this, &SimulatedDevicesWindow::Scan);
    connect(devices_->DemoPrinter(), &SimulatedCharacteristic::Written, this,
            &SimulatedDevicesWindow::PrinterWritten);
    // Off: out of range, so the printer is missing from discoveries and gives no services.
    connect(printerOn_, &QCheckBox::toggled, this, [this](bool on) {
        devices_->Find(SimulatedDevices::DemoPrinterIdentifier)->SetInRange(on);
    });
    connect(writesFail_, &QCheckBox::toggled, this,
            [this](bool fail) { devices_->DemoPrinter()->SetWritesFail(fail); });
}

QString SimulatedDevicesWindow::PrinterLogPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("demo-printer.cpcl"));
}

void SimulatedDevicesWindow::PrinterWritten(const QByteArray& bytes) {
    QFile log(PrinterLogPath());
    if (log.open(QIODevice::Append))
        log.write(bytes);
    printerOutput_->moveCursor(QTextCursor::End);
    printerOutput_->insertPlainText(QString::fromUtf8(bytes));
}

void SimulatedDevicesWindow::Scan() {
    const QByteArray bytes = (scannerCode_->text() + QStringLiteral("\r\n")).toUtf8();
    SimulatedCharacteristic* scanner = devices_->DemoScanner();
    for (qsizetype at = 0; at < bytes.size(); at += ScannerPacketBytes)
        scanner->NotifyValue(bytes.mid(at, ScannerPacketBytes));
}
