#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The substitute gateway as a separate program with a generated catalogue, so its data do not
// count in the measured process. Address() is empty when it did not start.
class GatewayProcess {
public:
    explicit GatewayProcess(int products)
        : GatewayProcess(QStringList{"--products", QString::number(products)}) {}
    // The program's own options besides the port.
    explicit GatewayProcess(const QStringList& options) {
        process_.setProgram(LO_DEVGATEWAY_PROGRAM);
        process_.setArguments(QStringList{"--port", "0"} + options);
        process_.start();
        QElapsedTimer waited;
        waited.start();
        // Generating a large catalogue takes a while before the program says where it listens.
        QString output;
        while (address_.isEmpty() && waited.elapsed() < 60000 &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(1000);
            output += QString::fromUtf8(process_.readAllStandardOutput());
            const auto match =
                QRegularExpression(R"(listening on (127\.0\.0\.1:\d+))").match(output);
            if (match.hasMatch())
                address_ = match.captured(1);
        }
    }
    ~GatewayProcess() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const QString& Address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};
