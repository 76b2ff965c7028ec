// SPDX-License-Identifier: MIT
// The canvas zoomed, as the user waits for it: a click at 8x, from the mouse events to the
// flushed backing store, against the same changed-area limit as a click at 1:1
// (click_limit); and one zoom step with every vertex on the screen, from the step to the
// flush, with the peak of the process's memory above where it started, against the picture's
// own size; and one step of the wheel at 1:1, from the step to the flush.
#include "CanvasEvents.h"
#include "Outlines.h"

#include "model/PolygonColVar.h"
#include "toolkit/CanvasNote.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "ui/CanvasZoom.h"
#include "ui/frmMain.h"

#include <QFile>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

constexpr int LastVertex = 32767;
constexpr int MovedVertex = 16384;

std::string rowName(const char *kind, VertexOrder order, QSize canvas, const char *level)
{
    return std::string(kind) + "/" + orderName(order) + "/" + std::to_string(LastVertex) + "/"
           + std::to_string(canvas.width()) + "x" + std::to_string(canvas.height()) + "/" + level;
}

// The process's resident memory in KiB: now, or its peak since the last reset.
qint64 residentKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// From here, VmHWM is the peak since now (Linux 4.0 on).
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct ZoomedMain {
    frmMain main;
    PaintSeen watch;
    std::vector<Vertex> outline;

    ZoomedMain(benchmark::State &state, VertexOrder order, QSize canvasSize, QSize window)
    {
        using namespace PolygonColVar;
        main.picMain->SetPicture(picture(canvasSize));
        main.resize(window);
        main.show();
        if (!QTest::qWaitForWindowExposed(&main)) {
            state.SkipWithError("the window was not exposed");
            return;
        }
        outline = makeOutline(order, LastVertex + 1, canvasSize);
        Outline.reset(outline, int16_t(MovedVertex));
        main.picMain->installEventFilter(&watch);
    }
    ~ZoomedMain() { main.picMain->removeEventFilter(&watch); }
    QPointF viewMiddle() const { return QRectF(main.canvasView()->viewport()->rect()).center(); }
};

// The click rows' window, as large as the picture; at 8x it shows an eighth of it each way,
// scrolled to the moving vertex.
void clickZoomed(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    ZoomedMain z(state, order, canvasSize, canvasSize);
    const ZoomLevel level{8, 1};
    z.main.zoom().zoomTo(level, {0, 0});
    const Vertex v = z.outline[MovedVertex];
    z.main.canvasView()->scrollToShow(QPointF(level.centreOnScreen(v.X), level.centreOnScreen(v.Y)), z.viewMiddle());
    const auto at = [&](int64_t iteration) {
        const QPoint picturePixel = iteration % 2 ? QPoint(v.X + 7, v.Y + 5) : QPoint(v.X, v.Y);
        return QPoint(int(level.centreOnScreen(picturePixel.x())), int(level.centreOnScreen(picturePixel.y())));
    };
    sendClick(z.main.picMain, at(1));
    if (!untilPainted(z.watch, state))
        return;
    int64_t iteration = 0;
    for (auto _ : state) {
        sendClick(z.main.picMain, at(iteration++));
        if (!untilPainted(z.watch, state))
            break;
    }
    if (PolygonColVar::Outline.Vertices()[MovedVertex].X != v.X + (iteration % 2 ? 0 : 7))
        state.SkipWithError("the click did not store the pixel under it");
}

// Zooming out and in again between two levels at which the whole outline shows, in a window
// that shows the whole picture at the larger one.
void zoomStep(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    const ZoomLevel levels[] = {{1, 6}, {1, 8}};
    ZoomedMain z(state, order, canvasSize,
                 QSize(int(levels[0].onScreen(canvasSize.width())), int(levels[0].onScreen(canvasSize.height()))));
    z.main.zoom().zoomTo(levels[0], z.viewMiddle());
    // The overlay drawn once, as a click draws it.
    sendClick(z.main.picMain, {10, 10});
    if (!untilPainted(z.watch, state))
        return;
    if (!resetPeak()) {
        state.SkipWithError("the peak of resident memory cannot be reset here");
        return;
    }
    const qint64 start = residentKib("VmRSS:");
    int64_t iteration = 0;
    for (auto _ : state) {
        z.main.zoom().zoomTo(levels[++iteration % 2], z.viewMiddle());
        if (!untilPainted(z.watch, state))
            break;
    }
    const double pictureMib = double(canvasSize.width()) * canvasSize.height() * 4 / (1 << 20);
    state.counters["peak_above_start_MiB"] = double(residentKib("VmHWM:") - start) / 1024;
    state.counters["picture_MiB"] = pictureMib;
}

// One notch of the wheel down and up again in turn, at 1:1, in a window of a common size at the
// picture's top-left corner, where the outline in outline order has no edge: a step should
// cost the strip it brings into view, not the window.
void scrollStep(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    ZoomedMain z(state, order, canvasSize, QSize(1024, 768));
    // The overlay drawn as a click draws it, with the vertex it moved back where it was.
    sendClick(z.main.picMain, {10, 10});
    PolygonColVar::Outline.undo();
    if (!untilPainted(z.watch, state))
        return;
    // The note beside the current vertex goes after a second; over the view it would be
    // repainted with each step.
    const auto *note = z.main.findChild<QWidget *>(QStringLiteral("currentVertexNote"));
    if (!note || !QTest::qWaitFor([note] { return !note->isVisible(); }, 2 * CanvasNote::ShownMs)) {
        state.SkipWithError("the current vertex's note did not go");
        return;
    }
    QScrollBar *bar = z.main.canvasView()->verticalScrollBar();
    const int step = bar->singleStep() * QApplication::wheelScrollLines();
    int64_t iteration = 0;
    for (auto _ : state) {
        bar->setValue(++iteration % 2 ? step : 0);
        if (!untilPainted(z.watch, state))
            break;
    }
}

const bool registered = [] {
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random}) {
        benchmark::RegisterBenchmark(rowName("click_zoomed", order, {4096, 3072}, "8x").c_str(), clickZoomed, order,
                                     QSize(4096, 3072))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("zoom_step", order, {8000, 6000}, "1_6-1_8").c_str(), zoomStep, order,
                                     QSize(8000, 6000))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("scroll_step", order, {8000, 6000}, "1_1").c_str(), scrollStep, order,
                                     QSize(8000, 6000))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
