// Making and checking a settings password digest; both run on the user-interface thread (the
// password change and the "Setari" prompt), so their time is the user's wait.
#include "shell/SettingsPassword.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {
const QString kPassword = QStringLiteral("Parola-Noua1");

void MakeDigest(benchmark::State& state) {
    for (auto _ : state) {
        const QString digest = PasswordDigest(kPassword);
        if (digest.isEmpty())
            state.SkipWithError("no digest");
        benchmark::DoNotOptimize(digest);
    }
}

void CheckDigest(benchmark::State& state) {
    const QString digest = PasswordDigest(kPassword);
    for (auto _ : state) {
        if (!PasswordMatches(digest, kPassword))
            state.SkipWithError("digest not matched");
    }
}
} // namespace

BENCHMARK(MakeDigest)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckDigest)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
