// SPDX-License-Identifier: MIT
// Tracing a first outline from a sprite: a 4096 x 4096 sprite against the time budget, sprites
// with holes and islands against OpenCV's contours and Douglas and Peucker (and their PNG's
// decode, the floor under a trace from a file), a corpus of sprites against the plain pipeline
// (the same pixel-edge walk, then Douglas and Peucker with no check for crossings), at the same
// tolerance, and quorvane-outline tracing a sprite at the picture limit, its time and the peak
// of its memory against a load's budget; and the opaque pixels of a picture: what the editor
// takes from each picture with alpha as it shows it, and from one without at Ctrl+T.
#include "Pictures.h"
#include "raster/Simplify.h"
#include "raster/Trace.h"
#include "support/FewestVertices.h"
#include "files/PictureBudget.h"
#include "files/PictureLoader.h"

#include <quorvane/collision_geometry.hpp>

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#ifdef QUORVANE_BENCH_OPENCV
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef QUORVANE_BENCH_POTRACE
#include <potracelib.h>
#endif

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

QImage sprite(int side, int kind)
{
    return drawnSprite(side, [kind](QPainter &painter, double s) {
        switch (kind % 4) {
        case 0: painter.drawEllipse(QRectF(s * 0.05, s * 0.1, s * 0.9, s * 0.8)); break;
        case 1: {
            QPolygonF star;
            for (int k = 0; k < 2 * (5 + kind); ++k) {
                const double r = (k % 2 ? 0.2 : 0.48) * s, a = std::numbers::pi * k / (5 + kind);
                star << QPointF(s / 2 + r * std::cos(a), s / 2 + r * std::sin(a));
            }
            painter.drawPolygon(star);
            break;
        }
        case 2: { // a ring with thin spokes
            QPainterPath path;
            path.addEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
            path.addEllipse(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4));
            painter.drawPath(path);
            for (int k = 0; k < 6; ++k)
                painter.drawRect(QRectF(s * 0.48, s * 0.02 + k * s * 0.15, s * 0.02, s * 0.1));
            break;
        }
        case 3: { // a blob with a noisy edge
            std::mt19937 random{unsigned(kind)};
            QPolygonF blob;
            for (int k = 0; k < 720; ++k) {
                const double r = s * (0.35 + 0.08 * std::sin(k * 0.05) + 0.02 * (random() % 100) / 100.0), a = std::numbers::pi * k / 360;
                blob << QPointF(s / 2 + r * std::cos(a), s / 2 + r * std::sin(a));
            }
            painter.drawPolygon(blob);
            break;
        }
        }
    });
}

// A disc with a grid of holes, an island in every other hole, and a ring of islands outside it:
// regions inside regions, the work a sprite sheet's pieces give.
QImage holesAndIslands(int side)
{
    return drawnSprite(side, [](QPainter &painter, double s) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const QPointF centre(s * (0.25 + 0.1 * i), s * (0.25 + 0.1 * j));
                path.addEllipse(centre, s * 0.035, s * 0.03);
                if ((i + j) % 2 == 0)
                    path.addEllipse(centre, s * 0.015, s * 0.015);
            }
        for (int k = 0; k < 64; ++k) {
            const double a = 2 * std::numbers::pi * k / 64, r = s * (k % 2 ? 0.44 : 0.47);
            path.addEllipse(QPointF(s / 2 + r * std::cos(a), s / 2 + r * std::sin(a)), s * 0.008, s * 0.006);
        }
        painter.drawPath(path);
    });
}

void traceHolesAndIslands(benchmark::State &state, int side)
{
    const QImage picture = holesAndIslands(side);
    std::size_t outlines = 0, vertices = 0;
    for (auto _ : state) {
        const auto traced = traceOutlines(picture, TraceOptions{});
        outlines = traced.size();
        vertices = 0;
        for (const auto &outline : traced)
            vertices += outline.size();
    }
    state.counters["outlines"] = double(outlines);
    state.counters["vertices"] = double(vertices);
}

// OpenCV on the same sprite at the same tolerance: the opaque pixels from alpha, every
// contour, and Douglas and Peucker on the outer ones (the holes' contours are found on the way,
// as OpenCV's tracing must). On one thread, as the trace runs.
void traceOpenCv(benchmark::State &state, [[maybe_unused]] int side)
{
#ifdef QUORVANE_BENCH_OPENCV
    cv::setNumThreads(1);
    const QImage picture = holesAndIslands(side);
    std::size_t outlines = 0, vertices = 0;
    for (auto _ : state) {
        const cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, const_cast<uchar *>(picture.constBits()),
                             std::size_t(picture.bytesPerLine()));
        cv::Mat alpha, opaque;
        cv::extractChannel(pixels, alpha, 3);
        cv::threshold(alpha, opaque, TraceOptions{}.alphaThreshold - 1, 255, cv::THRESH_BINARY);
        std::vector<std::vector<cv::Point>> contours;
        std::vector<cv::Vec4i> hierarchy;
        cv::findContours(opaque, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
        outlines = vertices = 0;
        std::vector<cv::Point> simplified;
        for (std::size_t i = 0; i < contours.size(); ++i)
            if (hierarchy[i][3] < 0) {
                cv::approxPolyDP(contours[i], simplified, TraceOptions{}.tolerance, true);
                ++outlines;
                vertices += simplified.size();
            }
    }
    state.counters["outlines"] = double(outlines);
    state.counters["vertices"] = double(vertices);
#else
    state.SkipWithError("built without OpenCV (libopencv-imgproc-dev)");
#endif
}

// Potrace's whole trace of the same sprite as polygons: the opaque pixels from alpha into its
// bitmap, then its paths (holes too, as it must) with curves turned off, every vertex a
// corner, no speck left out. Its polygon keeps to its own measure of straightness, about half
// a pixel, which no option sets. The vertices are those of the outer paths.
void tracePotrace(benchmark::State &state, [[maybe_unused]] int side)
{
#ifdef QUORVANE_BENCH_POTRACE
    const QImage picture = holesAndIslands(side);
    const int w = picture.width(), h = picture.height();
    constexpr int bits = int(sizeof(potrace_word) * 8);
    potrace_param_t *parameters = potrace_param_default();
    parameters->turdsize = 0;
    parameters->alphamax = 0;
    parameters->opticurve = 0;
    std::vector<potrace_word> map;
    std::size_t outlines = 0, vertices = 0;
    for (auto _ : state) {
        potrace_bitmap_t bitmap{w, h, (w + bits - 1) / bits, nullptr};
        map.assign(std::size_t(bitmap.dy) * std::size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            potrace_word *row = map.data() + std::size_t(y) * std::size_t(bitmap.dy);
            for (int x = 0; x < w; ++x)
                row[x / bits] |= potrace_word(qAlpha(line[x]) >= TraceOptions{}.alphaThreshold) << (bits - 1 - x % bits);
        }
        bitmap.map = map.data();
        potrace_state_t *traced = potrace_trace(parameters, &bitmap);
        if (!traced || traced->status != POTRACE_STATUS_OK) {
            potrace_state_free(traced);
            state.SkipWithError("potrace failed");
            break;
        }
        outlines = vertices = 0;
        for (const potrace_path_t *path = traced->plist; path; path = path->next)
            if (path->sign == '+') {
                ++outlines;
                vertices += std::size_t(path->curve.n);
            }
        potrace_state_free(traced);
    }
    potrace_param_free(parameters);
    state.counters["outlines"] = double(outlines);
    state.counters["vertices"] = double(vertices);
#else
    state.SkipWithError("built without potrace (libpotrace-dev)");
#endif
}

// The floor under a trace from a file: the sprite's PNG decoded as a load decodes it, written once.
void decodeHolesAndIslands(benchmark::State &state, int side)
{
    QDir().mkpath(QStringLiteral(QUORVANE_BENCH_DIR "/bench-files"));
    const QString path = QStringLiteral(QUORVANE_BENCH_DIR "/bench-files/holes-and-islands-%1.png").arg(side);
    if (!QFile::exists(path) && !QImageWriter(path, "png").write(holesAndIslands(side))) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPicture(path).constBits());
}

void traceLarge(benchmark::State &state)
{
    const QImage picture = sprite(4096, int(state.range(0)));
    std::size_t vertices = 0;
    for (auto _ : state)
        vertices = traceOutlines(picture, TraceOptions{}).front().size();
    state.counters["vertices"] = double(vertices);
}

// A picture's opaque pixels: from alpha (what a load in the editor adds for Ctrl+T) or, without
// alpha, against the top-left pixel's colour (what Ctrl+T adds to the trace).
void opaquePixels(benchmark::State &state)
{
    QImage picture = sprite(4096, 0);
    if (state.range(0) == 0)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    for (auto _ : state)
        benchmark::DoNotOptimize(opaqueMask(picture, TraceOptions{}).row(0));
}

// Douglas and Peucker over a closed outline, nothing more.
std::vector<quorvane::Vertex> plainDouglasPeucker(const std::vector<quorvane::Vertex> &o, double tolerance)
{
    // The outline must hold at least one vertex, since index 0 is kept without a test.
    const std::size_t n = o.size();
    std::vector<bool> keep(n, false);
    const auto distance = [&](std::size_t p, std::size_t a, std::size_t b) {
        const double dx = o[b].x - o[a].x, dy = o[b].y - o[a].y, px = o[p].x - o[a].x, py = o[p].y - o[a].y;
        // Clamping t measures to the segment, not to the endless line through it. When a and b
        // coincide, l is 0 and the distance is to that point.
        const double l = dx * dx + dy * dy, t = l > 0 ? std::clamp((px * dx + py * dy) / l, 0.0, 1.0) : 0;
        return std::hypot(px - t * dx, py - t * dy);
    };
    // A closed outline has no ends, so it is cut at 0 and n / 2. With n = 8 the first span tests 1
    // to 3 and the second 5 to 7, where the modulo brings k round to 0 and stops it.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, n / 2}, {n / 2, 0}};
    keep[0] = keep[n / 2] = true;
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        // No vertex has index n, so it means none lies beyond the tolerance. A span between
        // neighbours tests nothing and ends the same way.
        std::size_t far = n;
        double best = tolerance;
        for (std::size_t k = (a + 1) % n; k != b; k = (k + 1) % n)
            if (const double d = distance(k, a, b); d > best)
                best = d, far = k;
        if (far == n)
            continue;
        keep[far] = true;
        spans.push_back({a, far});
        spans.push_back({far, b});
    }
    std::vector<quorvane::Vertex> out;
    // Spans finish in stack order; the flags restore outline order.
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            out.push_back(o[i]);
    return out;
}

void traceCorpus(benchmark::State &state)
{
    std::vector<QImage> corpus;
    // Size follows shape: ellipses are 64 pixels a side, stars 128, rings 256 and blobs 512.
    for (int kind = 0; kind < 16; ++kind)
        corpus.push_back(sprite(64 << (kind % 4), kind));
    const double tolerance = double(state.range(0)) / 2;
    double ours = 0, plain = 0, plainCrossing = 0, oursCrossing = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counters describe one pass over the corpus.
        ours = plain = plainCrossing = oursCrossing = 0;
        for (const QImage &picture : corpus) {
            TraceOptions options;
            options.tolerance = tolerance;
            const auto traced = traceOutlines(picture, options).front();
            ours += double(traced.size());
            oursCrossing += !quorvane::is_simple(traced);
            // The plain pipeline only supplies figures to compare, so it runs off the clock. It
            // applies the tolerance itself to the outline traced at 0.
            state.PauseTiming();
            options.tolerance = 0;
            const auto edge = plainDouglasPeucker(traceOutlines(picture, options).front(), tolerance);
            plain += double(edge.size());
            plainCrossing += !quorvane::is_simple(edge);
            state.ResumeTiming();
        }
    }
    state.counters["sprites"] = double(corpus.size());
    state.counters["vertices"] = ours;
    state.counters["plain_vertices"] = plain;
    state.counters["crossing"] = oursCrossing;
    state.counters["plain_crossing"] = plainCrossing;
}

// Small sprites at tolerance 1: the vertices against the fewest any outline along the same
// pixel edges can have (tests/support/FewestVertices), counted once, before the timing.
void traceAgainstTheFewest(benchmark::State &state)
{
    std::vector<QImage> corpus;
    std::size_t fewest = 0;
    for (int kind = 0; kind < 16; ++kind) {
        corpus.push_back(sprite(32 + 16 * (kind % 4), kind));
        TraceOptions edge;
        edge.tolerance = 0;
        fewest += fewest::vertices(traceOutlines(corpus.back(), edge).front(), 1.0);
    }
    std::size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (const QImage &picture : corpus)
            vertices += traceOutlines(picture, TraceOptions{}).front().size();
    }
    state.counters["sprites"] = double(corpus.size());
    state.counters["vertices"] = double(vertices);
    state.counters["fewest"] = double(fewest);
    state.counters["against_fewest"] = double(vertices) / double(fewest);
}

// 16384 x 16384 with alpha, a picture of the largest size a load takes (1 GiB at 4 bytes a
// pixel): written once, and kept beside the other benchmarks' files.
QByteArray spriteAtTheLimit()
{
    const QString folder = QStringLiteral(QUORVANE_BENCH_DIR "/bench-files");
    QDir().mkpath(folder);
    const QString path = folder + "/trace-16384x16384.png";
    if (!QFile::exists(path)) {
        const QImage picture = sprite(16384, 3);
        QImageWriter writer(path + ".part", "png");
        if (!writer.write(picture) || !QFile::rename(path + ".part", path))
            return {};
    }
    return QFile::encodeName(path);
}

// The tool as a user runs it, each run its own process: the wall time of the whole run, and
// the largest peak of resident memory of any run.
void traceAtTheLimit(benchmark::State &state)
{
    const QByteArray picture = spriteAtTheLimit();
    const QByteArray out = QFile::encodeName(QStringLiteral(QUORVANE_BENCH_DIR "/bench-files/trace-16384x16384.txt"));
    if (picture.isEmpty()) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    long peakKib = 0;
    for (auto _ : state) {
        char *arguments[] = {const_cast<char *>(QUORVANE_OUTLINE), const_cast<char *>("trace"), const_cast<char *>(picture.constData()),
                             const_cast<char *>(out.constData()), nullptr};
        pid_t child = 0;
        int status = 0;
        rusage usage{};
        if (posix_spawn(&child, QUORVANE_OUTLINE, nullptr, nullptr, arguments, environ) != 0
            || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quorvane-outline trace failed");
            break;
        }
        peakKib = std::max(peakKib, usage.ru_maxrss);
    }
    state.counters["peak_MiB"] = double(peakKib) / 1024;
    state.counters["budget_MiB"] = double(LoadByteLimit >> 20);
}

} // namespace

BENCHMARK(traceAtTheLimit)->Name("trace/16384x16384")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(traceLarge)->Name("trace/4096x4096/disc")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(opaquePixels)->Name("opaque_mask/4096x4096/alpha")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(opaquePixels)->Name("opaque_mask/4096x4096/no_alpha")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(traceLarge)->Name("trace/4096x4096/ring_with_spokes")->Arg(2)->Unit(benchmark::kMillisecond);
const bool holesAndIslandsRegistered = [] {
    for (const int side : {4096, 8192}) {
        const std::string name = std::to_string(side) + "x" + std::to_string(side) + "/holes_and_islands";
        benchmark::RegisterBenchmark(("trace/" + name).c_str(), traceHolesAndIslands, side)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("trace_opencv/" + name).c_str(), traceOpenCv, side)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("trace_potrace/" + name).c_str(), tracePotrace, side)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("trace_decode/" + name).c_str(), decodeHolesAndIslands, side)->Unit(benchmark::kMillisecond);
    }
    return true;
}();
BENCHMARK(traceCorpus)->Name("trace/corpus/tolerance_1")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(traceCorpus)->Name("trace/corpus/tolerance_3")->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(traceAgainstTheFewest)->Name("trace/small_corpus/tolerance_1")->Unit(benchmark::kMillisecond);
