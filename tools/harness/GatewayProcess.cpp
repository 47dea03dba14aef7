// The substitute gateway as a program of its own, driven through its standard input.
#include "GatewayProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Started with posix_spawn, not QProcess: Qt starts a child through clone() with the parent's
// memory (vfork), and ThreadSanitizer's hook for clone() then marks this process as a forked
// child, which ends it at its next thread.

namespace {
constexpr int kStartLimitMs = 60000;
constexpr int kAnswerLimitMs = 30000;
} // namespace

GatewayProcess::GatewayProcess(int products)
    : GatewayProcess(QStringList{"--products", QString::number(products)}) {}

GatewayProcess::GatewayProcess(const QStringList& options) {
    // A gateway that died must fail the next command, not end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    const QByteArray program = LO_DEVGATEWAY_PROGRAM;
    std::vector<QByteArray> args{program, "--port", "0", "--control"};
    for (const QString& option : options)
        args.push_back(option.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const bool started =
        posix_spawn(&pid_, program.constData(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (!started) {
        pid_ = -1;
        return;
    }
    // Generating a large catalogue takes a while before the program says where it listens.
    const auto match =
        QRegularExpression(R"(^listening on (127\.0\.0\.1:\d+)$)").match(ReadLine(kStartLimitMs));
    if (match.hasMatch())
        address_ = match.captured(1);
}

GatewayProcess::~GatewayProcess() {
    // The end of its input stops it.
    if (input_ >= 0)
        close(input_);
    if (pid_ > 0) {
        const QDeadlineTimer deadline(kAnswerLimitMs);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            QThread::msleep(5);
        }
    }
    if (output_ >= 0)
        close(output_);
}

bool GatewayProcess::Hold(const QString& operation, int status, const QString& body) {
    QString command = "hold " + operation;
    if (status)
        command += " " + QString::number(status) + " " + body;
    return Ask(command) == "ok";
}

bool GatewayProcess::ClearHolds() {
    return Ask("clear") == "ok";
}

bool GatewayProcess::ReleaseHeld() {
    return Ask("release") == "ok";
}

int GatewayProcess::HeldCount() {
    return Count("held");
}

int GatewayProcess::RequestCount(const QString& operation) {
    return Count("requests " + operation);
}

QString GatewayProcess::Ask(const QString& command) {
    const QByteArray line = (command + '\n').toUtf8();
    if (input_ < 0 || write(input_, line.constData(), size_t(line.size())) != line.size())
        return {};
    return ReadLine(kAnswerLimitMs);
}

int GatewayProcess::Count(const QString& command) {
    bool number = false;
    const int count = Ask(command).toInt(&number);
    return number ? count : -1;
}

QString GatewayProcess::ReadLine(int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    qsizetype end;
    while ((end = read_.indexOf('\n')) < 0) {
        pollfd ready{output_, POLLIN, 0};
        if (output_ < 0 || poll(&ready, 1, int(deadline.remainingTime())) <= 0)
            return {};
        char chunk[512];
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n <= 0)
            return {}; // it ended
        read_.append(chunk, n);
    }
    const QByteArray line = read_.first(end);
    read_.remove(0, end + 1);
    return QString::fromUtf8(line).trimmed();
}
