// The substitute gateway as a program of its own, driven through its standard input.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The substitute gateway as a program of its own on 127.0.0.1 (a free port), driven through its
// standard input. Its data then do not count in a measured process, and ThreadSanitizer sees
// none of its socket traffic: a gateway in the test's own process orders the application's
// threads through that traffic and its locks, and hides their races. Address() is empty when it
// did not start. Built with LO_DEVGATEWAY_PROGRAM, the path of the devgateway program.
class GatewayProcess {
public:
    explicit GatewayProcess(int products);
    // The program's own options besides the port and the commands.
    explicit GatewayProcess(const QStringList& options = {});
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    // "127.0.0.1:<port>", the text an agent enters as server address.
    const QString& Address() const { return address_; }

    // Holds every request of the operation ("id=agenti", ...) until ReleaseHeld(), then gives
    // the gateway's own answer, or status and body when a status is given.
    bool Hold(const QString& operation, int status = 0, const QString& body = {});
    bool ClearHolds();
    bool ReleaseHeld();
    // Requests now held; -1 when the program does not answer.
    int HeldCount();
    // Requests of the operation received so far; -1 when the program does not answer.
    int RequestCount(const QString& operation);

private:
    QString Ask(const QString& command);
    int Count(const QString& command);
    QString ReadLine(int limitMs);

    pid_t pid_ = -1;
    int input_ = -1;  // its standard input
    int output_ = -1; // its standard output
    QByteArray read_; // output not yet taken as lines
    QString address_;
};
