// devgateway: the substitute gateway as a program, for the demo and for tests that need it out
// of their own process.
//   devgateway [--port N] [--products N] [--keep-orders N] [--silent] [--control]
// Listens on 127.0.0.1 only and runs until SIGINT or SIGTERM, or with --control until its
// standard input ends.

#include "DevGateway.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

std::optional<int> ReadNumber(const char* text, int min, int max) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < min || v > max)
        return std::nullopt;
    return int(v);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: devgateway [--port N] [--products N] [--keep-orders N] [--silent]\n"
                 "  --port N         port on 127.0.0.1 (default 8080, 0 picks a free one)\n"
                 "  --products N     generated lens products (default: the 300 of the "
                 "standard data)\n"
                 "  --keep-orders N  keep only the newest N orders (default: all), so a long "
                 "run lists as many every time\n"
                 "  --silent         accept every request and never answer it\n"
                 "  --control        take commands on standard input, one a line, each "
                 "answered by one line:\n"
                 "                     hold OPERATION [STATUS BODY]  hold its requests until "
                 "release, then\n"
                 "                                                   answer as usual or with "
                 "STATUS and BODY\n"
                 "                     release | clear (the holds) | held (count) | requests "
                 "OPERATION (count)\n"
                 "                   and stop when it ends\n");
    return 2;
}

std::string Command(DevGateway& gateway, const std::string& line) {
    std::istringstream in(line);
    std::string verb, operation;
    in >> verb >> operation;
    if (verb == "hold" && !operation.empty()) {
        CannedReply reply{.hold = true, .useOwnReply = true};
        if (int status = 0; in >> status) {
            reply.status = status;
            reply.useOwnReply = false;
            std::getline(in >> std::ws, reply.body);
        }
        gateway.SetReply(operation, std::move(reply));
        return "ok";
    }
    if (verb == "release")
        gateway.ReleaseHeld();
    else if (verb == "clear")
        gateway.ClearReplies();
    else if (verb == "held")
        return std::to_string(gateway.HeldCount());
    else if (verb == "requests" && !operation.empty())
        return std::to_string(gateway.RequestsFor(operation).size());
    else
        return "unknown command: " + line;
    return "ok";
}

// Answers the commands until the input ends (the test that started it is gone), then stops the
// program as SIGTERM would.
void ServeCommands(DevGateway& gateway) {
    for (std::string line; std::getline(std::cin, line);) {
        std::printf("%s\n", Command(gateway, line).c_str());
        std::fflush(stdout);
    }
    kill(getpid(), SIGTERM);
}

} // namespace

int main(int argc, char** argv) {
    int port = 8080;
    std::optional<int> products;
    int keptOrders = 0;
    bool silent = false;
    bool control = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            const auto v = ReadNumber(argv[++i], 0, 65535);
            if (!v)
                return Usage();
            port = *v;
        } else if (std::strcmp(argv[i], "--products") == 0 && hasValue) {
            products = ReadNumber(argv[++i], 0, 10'000'000);
            if (!products)
                return Usage();
        } else if (std::strcmp(argv[i], "--keep-orders") == 0 && hasValue) {
            const auto v = ReadNumber(argv[++i], 1, 1'000'000);
            if (!v)
                return Usage();
            keptOrders = *v;
        } else if (std::strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else if (std::strcmp(argv[i], "--control") == 0) {
            control = true;
        } else {
            return Usage();
        }
    }

    // Block the stop signals before any server thread exists, so they all inherit the mask and
    // only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    DevGateway gateway(products ? SampleData::WithProducts(*products) : SampleData::Standard());
    gateway.SetSilent(silent);
    gateway.SetKeptOrders(keptOrders);
    if (!gateway.Start(port)) {
        std::fprintf(stderr, "devgateway: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on %s\n", gateway.Address().c_str());
    std::fflush(stdout);
    std::thread commands;
    if (control)
        commands = std::thread(ServeCommands, std::ref(gateway));

    int signal = 0;
    sigwait(&stopSignals, &signal);
    gateway.Stop();
    // A stop from outside finds it still reading; the exit ends it.
    if (commands.joinable())
        commands.detach();
    return 0;
}
