// devgateway: the substitute gateway as a program, for the demo.
//   devgateway [--port N] [--products N] [--keep-orders N] [--silent]
// Listens on 127.0.0.1 only and runs until SIGINT or SIGTERM.

#include "DevGateway.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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
                 "  --silent         accept every request and never answer it\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int port = 8080;
    std::optional<int> products;
    int keptOrders = 0;
    bool silent = false;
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

    int signal = 0;
    sigwait(&stopSignals, &signal);
    gateway.Stop();
    return 0;
}
