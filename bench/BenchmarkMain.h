#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// The main of a benchmark program that needs widgets: a QApplication on the offscreen platform,
// then prepare, then the benchmarks. What prepare returns lives until the benchmarks have run,
// before the application ends; a null result ends the program with 1.
inline int RunBenchmarks(int argc, char** argv,
                         const std::function<std::shared_ptr<void>()>& prepare = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::shared_ptr<void> prepared = prepare ? prepare() : nullptr;
    if (prepare && !prepared)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
