// SPDX-License-Identifier: MIT
#include "toolkit/Application.h"

#include <QApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// A build without optimisation, or with a sanitizer, measures something else than the program:
// the trace of a 4096 x 4096 sprite took 1.4 s unoptimised against 0.17 s.
#if defined(__has_feature)
#define QUORVANE_HAS_FEATURE(feature) __has_feature(feature)
#else
#define QUORVANE_HAS_FEATURE(feature) 0
#endif
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__) && !QUORVANE_HAS_FEATURE(address_sanitizer)
constexpr bool Measurable = true;
#else
constexpr bool Measurable = false;
#endif

bool onlyListing(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--benchmark_list_tests") == 0 || std::strcmp(argv[i], "--benchmark_list_tests=true") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!Measurable && !onlyListing(argc, argv)) {
        std::fprintf(stderr, "quorvane_bench: built without optimisation or with a sanitizer, its figures would not be "
                             "the program's: build the release preset (scripts/bench does)\n");
        return 2;
    }
    // The benchmarks need widgets but no screen. The click rows show windows as large as an
    // 8000 x 6000 picture, which the program keeps within the screen: the offscreen screen
    // (800 x 800 unless told) must hold them, or the moved vertex lies outside the view and
    // its click paints nothing.
    QTemporaryFile screens;
    if (!screens.open())
        qFatal("cannot write the offscreen platform's configuration");
    screens.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 8400, "height": 6400,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setUpApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
