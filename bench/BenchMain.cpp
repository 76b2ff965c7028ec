// SPDX-License-Identifier: MIT
#include "toolkit/Application.h"

#include <QApplication>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

int main(int argc, char *argv[])
{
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
