// SPDX-License-Identifier: MIT
// A click as the user waits for it: from the mouse events reaching the canvas of the real
// frmMain to the window's backing store flushed with the new overlay; one step of undo or redo
// of such a click, and Delete and Shift+click's insert at 32768 vertices, to the same flush,
// each with the click's budget; a right click's pick among 32768 markers, and one step of a
// drag to its flush. Against them, a bare canvas with the same drawing layer that is told by
// the benchmark which bands changed (the old and the new edges of the moved vertex, and its
// markers) and repaints only those. And an outline of 32768 vertices opened, from its file to
// the flush that shows it. F7's check of 32768 vertices, to the selection it makes (or the note
// that there is no problem), and Ctrl+T on a 4096 x 4096 sprite, to the flush of the outline.
// The unsaved outline follows the document throughout, as in the program: what it adds to an
// edit's path is in every row.
#include "CanvasEvents.h"
#include "Outlines.h"
#include "Pictures.h"

#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "raster/DrawingLayer.h"
#include "toolkit/PictureBox.h"
#include "ui/Actions.h"
#include "ui/FileOpening.h"
#include "ui/UnsavedOutline.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

constexpr QSize CanvasCases[] = {{4096, 3072}, {8000, 6000}};
constexpr int LastVertex = 32767;
constexpr int MovedVertex = 16384;
// Rows of one band of the baseline's update region.
constexpr int BandRows = 16;

std::string rowName(const char *kind, VertexOrder order, QSize canvas)
{
    return std::string(kind) + "/" + orderName(order) + "/" + std::to_string(LastVertex) + "/"
           + std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
}

// The vertex moves back and forth by a few pixels, so every click changes the picture.
QPoint place(const std::vector<Vertex> &outline, int64_t iteration)
{
    const Vertex v = outline[MovedVertex];
    return iteration % 2 ? QPoint(v.X + 7, v.Y + 5) : QPoint(v.X, v.Y);
}

// The main window at the canvas's size with the largest outline (or one fewer) drawn, vertex
// MovedVertex current and placed at place(outline, 1) by a click, whose paint was seen; ready
// is false, and the row skipped, when it was not.
struct DrawnOutline {
    DrawnOutline(benchmark::State &state, VertexOrder order, QSize canvasSize, int vertices = LastVertex + 1)
        : outline(makeOutline(order, vertices, canvasSize))
    {
        main.picMain->SetPicture(picture(canvasSize));
        main.resize(canvasSize);
        main.show();
        if (!QTest::qWaitForWindowExposed(&main)) {
            state.SkipWithError("the window was not exposed");
            return;
        }
        PolygonColVar::Outline.reset(outline, int16_t(MovedVertex));
        main.picMain->installEventFilter(&watch);
        sendClick(main.picMain, place(outline, 1));
        ready = untilPainted(watch, state);
    }
    ~DrawnOutline() { main.picMain->removeEventFilter(&watch); }

    frmMain main;
    PaintSeen watch;
    const std::vector<Vertex> outline;
    bool ready = false;
    QTemporaryDir unsavedFolder;
    UnsavedOutline unsaved{PolygonColVar::Outline, unsavedFolder.path(), [] { return QString(); }};
};

void click(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    DrawnOutline drawn(state, order, canvasSize);
    if (!drawn.ready)
        return;
    int64_t iteration = 0;
    for (auto _ : state) {
        sendClick(drawn.main.picMain, place(drawn.outline, iteration++));
        if (!untilPainted(drawn.watch, state))
            break;
    }
}

// Undo and redo in turn of one click that moved a vertex, as Ctrl+Z and Ctrl+Shift+Z run them.
void undoStep(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    DrawnOutline drawn(state, order, canvasSize);
    if (!drawn.ready)
        return;
    int64_t iteration = 0;
    for (auto _ : state) {
        if (iteration++ % 2 == 0)
            PolygonColVar::Outline.undo();
        else
            PolygonColVar::Outline.redo();
        if (!untilPainted(drawn.watch, state))
            break;
    }
}

void sendMouse(QWidget *canvas, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(at);
    QMouseEvent event(type, local, canvas->mapToGlobal(local), button, held, modifiers);
    QApplication::sendEvent(canvas, &event);
}

// An edit of the whole list, from the key or the click to the flush that shows it, each one
// undone between the measured steps so that every step starts from the same outline: Delete
// (the current vertex taken out of 32768), and Shift+click (a vertex put into the edge
// nearest to it, found among 32767: refused at 32768).
enum class ListEdit { Delete, Insert };

void listEdit(benchmark::State &state, ListEdit edit, VertexOrder order, QSize canvasSize)
{
    DrawnOutline drawn(state, order, canvasSize, edit == ListEdit::Insert ? LastVertex : LastVertex + 1);
    if (!drawn.ready)
        return;
    PictureBox *canvas = drawn.main.picMain;
    const QPoint at = place(drawn.outline, 0) + QPoint(3, 2);
    for (auto _ : state) {
        if (edit == ListEdit::Delete) {
            drawn.main.actions()->deleteVertex->trigger();
        } else {
            sendMouse(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            sendMouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
            sendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        }
        if (!untilPainted(drawn.watch, state))
            break;
        state.PauseTiming();
        PolygonColVar::Outline.undo();
        const bool painted = untilPainted(drawn.watch, state);
        state.ResumeTiming();
        if (!painted)
            break;
    }
}

// A right click on a marker among 32768, two vertices in turn: the search and the selection's
// change, which the selector shows; nothing of the canvas is drawn again.
void pickVertex(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    DrawnOutline drawn(state, order, canvasSize);
    if (!drawn.ready)
        return;
    int64_t iteration = 0;
    for (auto _ : state) {
        const Vertex v = drawn.outline[size_t(MovedVertex - 1 - iteration++ % 2)];
        sendMouse(drawn.main.picMain, QEvent::MouseButtonPress, {v.X, v.Y}, Qt::RightButton, Qt::RightButton);
        sendMouse(drawn.main.picMain, QEvent::MouseButtonRelease, {v.X, v.Y}, Qt::RightButton, Qt::NoButton);
    }
}

// F7 on 32768 vertices: the check (the sweep of the edges) and the pick of the next problem's
// vertex; the simple outline has none, the random one many crossings, of which F7 lists 1000.
void nextProblem(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    DrawnOutline drawn(state, order, canvasSize);
    if (!drawn.ready)
        return;
    for (auto _ : state)
        drawn.main.actions()->nextProblem->trigger();
}

// Ctrl+T on a 4096 x 4096 sprite, a disc with antialiased edges: the trace of its opaque
// pixels, the outline opened and drawn, to the flush that shows it.
void traceKey(benchmark::State &state)
{
    frmMain main;
    main.showPicture(discSprite(4096), QString());
    main.resize(1024, 768);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    PaintSeen watch;
    main.picMain->installEventFilter(&watch);
    // Each trace undone between the measured steps: the same outline again would draw nothing.
    for (auto _ : state) {
        main.actions()->traceOutline->trigger();
        if (!untilPainted(watch, state))
            break;
        state.PauseTiming();
        PolygonColVar::Outline.undo();
        const bool painted = untilPainted(watch, state);
        state.ResumeTiming();
        if (!painted)
            break;
    }
    main.picMain->removeEventFilter(&watch);
}

// One step of a drag of the current vertex, held on its marker: the pointer's move to the
// flush that shows the vertex under it.
void dragStep(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    DrawnOutline drawn(state, order, canvasSize);
    if (!drawn.ready)
        return;
    PictureBox *canvas = drawn.main.picMain;
    const QPoint marker = place(drawn.outline, 1);
    sendMouse(canvas, QEvent::MouseButtonPress, marker, Qt::LeftButton, Qt::LeftButton);
    int64_t iteration = 0;
    for (auto _ : state) {
        const QPoint at = marker + (iteration++ % 2 ? QPoint(4, 3) : QPoint(-3, 4));
        sendMouse(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        if (!untilPainted(drawn.watch, state))
            break;
    }
    sendMouse(canvas, QEvent::MouseButtonRelease, marker, Qt::LeftButton, Qt::NoButton);
}

// Bands of rows along a segment, each as wide as the segment is within it, widened by the
// marker's radius: what a canvas that knew which segment changed would repaint.
void addBands(QRegion &region, QPoint a, QPoint b, QSize canvas)
{
    constexpr int r = DrawingLayer::MarkerRadius;
    const int top = std::max(0, std::min(a.y(), b.y()) - r);
    const int bottom = std::min(canvas.height() - 1, std::max(a.y(), b.y()) + r);
    for (int bandTop = top; bandTop <= bottom; bandTop += BandRows) {
        const int bandBottom = std::min(bottom, bandTop + BandRows - 1);
        int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
        if (a.y() != b.y()) {
            const auto xAt = [&](int y) {
                const double t = std::clamp(double(y - a.y()) / (b.y() - a.y()), 0.0, 1.0);
                return a.x() + t * (b.x() - a.x());
            };
            const double x1 = xAt(bandTop - r), x2 = xAt(bandBottom + r);
            left = int(std::floor(std::min(x1, x2)));
            right = int(std::ceil(std::max(x1, x2)));
        }
        region += QRect(QPoint(left - r, bandTop), QPoint(right + r, bandBottom)) & QRect(QPoint(0, 0), canvas);
    }
}

class BandCanvas : public QWidget
{
public:
    BandCanvas(QImage picture, std::vector<Vertex> outline)
        : picture_(std::move(picture)), outline_(std::move(outline))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(picture_.size());
        layer_.resize(picture_.size());
        layer_.setColors(qRgb(255, 0, 0), qRgb(0, 0, 0));
    }

    void clickAt(QPoint at)
    {
        const auto edges = [this](QRegion &region) {
            const int n = int(outline_.size());
            for (int i : {(MovedVertex + n - 1) % n, MovedVertex}) {
                const Vertex a = outline_[i], b = outline_[(i + 1) % n];
                addBands(region, {a.X, a.Y}, {b.X, b.Y}, size());
            }
        };
        QRegion changed;
        edges(changed);
        outline_[MovedVertex] = {int16_t(at.x()), int16_t(at.y())};
        edges(changed);
        layer_.clear();
        layer_.beginBatch();
        for (size_t i = 0; i < outline_.size(); ++i) {
            const Vertex a = outline_[i], b = outline_[i + 1 < outline_.size() ? i + 1 : 0];
            layer_.drawMarker(a.X, a.Y);
            layer_.drawLine(a.X, a.Y, b.X, b.Y);
        }
        layer_.endBatch();
        layer_.takeChangedRegion();
        update(changed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        for (const QRect &area : event->region()) {
            if (strip_.width() < area.width() || strip_.height() < area.height())
                strip_ = QImage(std::max(strip_.width(), area.width()), std::max(strip_.height(), area.height()),
                                QImage::Format_RGB32);
            layer_.composite(picture_, 0, area, strip_.bits(), strip_.bytesPerLine());
            painter.drawImage(area.topLeft(), strip_, QRect(QPoint(0, 0), area.size()));
        }
    }

private:
    QImage picture_;
    std::vector<Vertex> outline_;
    DrawingLayer layer_;
    QImage strip_;
};

void clickLimit(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    const std::vector<Vertex> outline = makeOutline(order, LastVertex + 1, canvasSize);
    BandCanvas canvas(picture(canvasSize), outline);
    canvas.show();
    if (!QTest::qWaitForWindowExposed(&canvas)) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    PaintSeen watch;
    canvas.installEventFilter(&watch);
    canvas.clickAt(place(outline, 1));
    if (!untilPainted(watch, state))
        return;
    int64_t iteration = 0;
    for (auto _ : state) {
        canvas.clickAt(place(outline, iteration++));
        if (!untilPainted(watch, state))
            break;
    }
}

// Two outlines of the largest size in turn, each replacing the other as a drop of its file
// does: read, checked, made the document's list, and drawn.
void openOutlineFile(benchmark::State &state, VertexOrder order, QSize canvasSize)
{
    frmMain main;
    main.picMain->SetPicture(picture(canvasSize));
    main.resize(canvasSize);
    main.show();
    QTemporaryDir folder;
    if (!QTest::qWaitForWindowExposed(&main) || !folder.isValid()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    QString paths[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<Vertex> outline = makeOutline(order, LastVertex + 1, canvasSize);
        for (Vertex &v : outline)
            v.X = int16_t(std::max(1, v.X - 5 * i));
        paths[i] = folder.filePath(QStringLiteral("outline-%1.txt").arg(i));
        saveCollisionFile(paths[i], outline, int16_t(LastVertex));
    }
    PaintSeen watch;
    main.picMain->installEventFilter(&watch);
    int64_t iteration = 0;
    for (auto _ : state) {
        openOutline(paths[iteration++ % 2], &main);
        if (!untilPainted(watch, state))
            break;
    }
    main.picMain->removeEventFilter(&watch);
}

const bool registered = [] {
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random})
        for (QSize canvas : CanvasCases) {
            benchmark::RegisterBenchmark(rowName("click", order, canvas).c_str(), click, order, canvas)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(rowName("click_limit", order, canvas).c_str(), clickLimit, order, canvas)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(rowName("undo", order, canvas).c_str(), undoStep, order, canvas)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random}) {
        const QSize canvas = CanvasCases[0];
        benchmark::RegisterBenchmark(rowName("delete", order, canvas).c_str(), listEdit, ListEdit::Delete, order, canvas)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("insert", order, canvas).c_str(), listEdit, ListEdit::Insert, order, canvas)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("pick", order, canvas).c_str(), pickVertex, order, canvas)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("drag_step", order, canvas).c_str(), dragStep, order, canvas)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("next_problem", order, canvas).c_str(), nextProblem, order, canvas)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("trace_key/4096x4096/disc", traceKey)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(rowName("open", VertexOrder::Outline, CanvasCases[0]).c_str(), openOutlineFile,
                                 VertexOrder::Outline, CanvasCases[0])
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace
