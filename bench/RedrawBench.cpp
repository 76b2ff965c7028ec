// SPDX-License-Identifier: MIT
// The click's drawing: clear the layer, store the vertex, draw every marker and edge, as the
// handler does it and one request at a time. Against it, the same pixels written into a plain
// layer of one byte a pixel with the simplest integer loops, and Qt's own painter doing the
// same drawing (the measurement behind our own rasteriser). And the paint of a whole canvas
// with that overlay: ours against Qt's painter with the picture and 8-bit tiles.
#include "Outlines.h"

#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "raster/OutlineOverlay.h"
#include "ui/frmMain.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int LastVertexCases[] = {0, 999, 9999, 32767};
constexpr QSize CanvasCases[] = {{1024, 768}, {4096, 3072}};

std::string rowName(const char *kind, VertexOrder order, int lastVertex, QSize canvas)
{
    return std::string(kind) + "/" + orderName(order) + "/" + std::to_string(lastVertex) + "/"
           + std::to_string(canvas.width()) + "x" + std::to_string(canvas.height());
}

void redraw(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    using namespace PolygonColVar;
    frmMain main;
    main.picMain->SetPicture(QImage(canvasSize, QImage::Format_RGB32));
    Outline.reset(makeOutline(order, lastVertex + 1, canvasSize));
    main.MouseX = Outline.Vertices()[0].X;
    main.MouseY = Outline.Vertices()[0].Y;
    for (auto _ : state)
        emit main.picMain->Click();
    benchmark::DoNotOptimize(main.picMain->layer().pixel(Outline.Vertices()[0].X + 3, Outline.Vertices()[0].Y));
}

// Today's way before the batch: the same requests drawn one at a time on this thread.
void redrawOneByOne(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    PictureBox canvas;
    canvas.AutoSize = true;
    canvas.SetColors(qRgb(255, 0, 0), qRgb(0, 0, 0));
    canvas.SetPicture(QImage(canvasSize, QImage::Format_RGB32));
    const std::vector<Vertex> vertices = makeOutline(order, lastVertex + 1, canvasSize);
    for (auto _ : state) {
        canvas.Cls();
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex a = vertices[i], b = vertices[i + 1 < vertices.size() ? i + 1 : 0];
            canvas.drawMarker(a.X, a.Y);
            canvas.drawLine(a.X, a.Y, b.X, b.Y);
        }
    }
    benchmark::DoNotOptimize(canvas.layer().pixel(vertices[0].X + 3, vertices[0].Y));
}

// The outline by the plainest loops, inlined into each baseline: every marker's ring of the
// radius-3 pixels (ink 1), then the edge leaving it (ink 2), through plot(x, y, ink).
template <typename Plot>
inline void drawPlainly(const std::vector<Vertex> &vertices, Plot &plot)
{
    static constexpr int Ring[16][2] = {{3, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 3}, {-2, 2}, {-3, 1},
                                        {-3, 0}, {-3, -1}, {-2, -2}, {-1, -3}, {0, -3}, {1, -3}, {2, -2}, {3, -1}};
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex a = vertices[i], b = vertices[i + 1 < vertices.size() ? i + 1 : 0];
        for (const auto &p : Ring)
            plot(a.X + p[0], a.Y + p[1], 1);
        int x = a.X, y = a.Y;
        const int dx = std::abs(b.X - a.X), sx = a.X < b.X ? 1 : -1;
        const int dy = -std::abs(b.Y - a.Y), sy = a.Y < b.Y ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            plot(x, y, 2);
            if (x == b.X && y == b.Y)
                break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
}

// The hardware's share of the drawing: one byte a pixel over the whole canvas, each pixel
// written with a bounds check, lines by textbook Bresenham, circles as their 16 points. It
// leaves out the clearing (ours erases what the last click drew), so it is a lower bound.
void drawLimit(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    const std::vector<Vertex> vertices = makeOutline(order, lastVertex + 1, canvasSize);
    const int w = canvasSize.width(), h = canvasSize.height();
    std::vector<uint8_t> layer(size_t(w) * h);
    const auto plot = [&](int x, int y, uint8_t color) {
        if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h))
            layer[size_t(y) * w + x] = color;
    };
    for (auto _ : state) {
        drawPlainly(vertices, plot);
        benchmark::DoNotOptimize(layer.data());
        benchmark::ClobberMemory();
    }
}

// The same work as the redraw by the plainest means: the same pixels into 64 x 64 tiles of one
// byte a pixel, allocated where first inked and listed, each pixel looking its tile up, and
// before each drawing the tiles inked by the one before erased, as a click must. Lines and
// circles as in drawLimit, all in this one function, on one thread.
void tiledDrawLimit(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    const std::vector<Vertex> vertices = makeOutline(order, lastVertex + 1, canvasSize);
    const int w = canvasSize.width(), h = canvasSize.height();
    constexpr int Shift = 6, Size = 1 << Shift;
    const int tilesWide = (w + Size - 1) / Size, tilesHigh = (h + Size - 1) / Size;
    // Each tile's memory, kept once allocated, and the same pointer while the tile holds ink.
    std::vector<std::unique_ptr<uint8_t[]>> tiles(size_t(tilesWide) * tilesHigh);
    std::vector<uint8_t *> ink(tiles.size());
    std::vector<int> inked;
    const auto plot = [&](int x, int y, uint8_t color) {
        if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h))
            return;
        const int tile = (y >> Shift) * tilesWide + (x >> Shift);
        uint8_t *pixels = ink[tile];
        if (!pixels) {
            if (!tiles[tile])
                tiles[tile] = std::make_unique<uint8_t[]>(Size * Size);
            pixels = ink[tile] = tiles[tile].get();
            inked.push_back(tile);
        }
        pixels[(y & (Size - 1)) * Size + (x & (Size - 1))] = color;
    };
    for (auto _ : state) {
        for (int tile : inked) {
            std::memset(ink[tile], 0, Size * Size);
            ink[tile] = nullptr;
        }
        inked.clear();
        drawPlainly(vertices, plot);
        benchmark::DoNotOptimize(inked.data());
        benchmark::ClobberMemory();
    }
}

// The same drawing by Qt's painter into a layer the canvas's size, one drawEllipse and one
// drawLine a vertex. The layer is cleared once, not before each drawing: the drawing alone,
// a lower bound on what the same work costs through Qt's painter.
void redrawWithQPainter(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    const std::vector<Vertex> vertices = makeOutline(order, lastVertex + 1, canvasSize);
    QImage layer(canvasSize, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    const QPen marker(QColor(255, 0, 0), 0), line(QColor(0, 0, 0), 0);
    for (auto _ : state) {
        QPainter painter(&layer);
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex a = vertices[i], b = vertices[i + 1 < vertices.size() ? i + 1 : 0];
            painter.setPen(marker);
            painter.drawEllipse(QPointF(a.X, a.Y), 3.0, 3.0);
            painter.setPen(line);
            painter.drawLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y));
        }
        painter.end();
        benchmark::DoNotOptimize(layer.constBits());
        benchmark::ClobberMemory();
    }
}

QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, 128));
    return image;
}

// A canvas with a picture and the overlay of an outline, as the paint after a load finds it.
struct DrawnCanvas {
    explicit DrawnCanvas(VertexOrder order, QSize size)
    {
        canvas.AutoSize = true;
        canvas.SetColors(qRgb(255, 0, 0), qRgb(0, 0, 0));
        canvas.SetPicture(gradient(size));
        const std::vector<Vertex> vertices = makeOutline(order, 32768, size);
        const PictureBox::DrawingBatch batch(canvas);
        drawOutlineOverlay(canvas, vertices, 32767);
    }
    PictureBox canvas;
};

// The whole canvas painted into a 32-bit image, as into the window's backing store.
void composite(benchmark::State &state, VertexOrder order, QSize size)
{
    DrawnCanvas drawn(order, size);
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state)
        drawn.canvas.layer().composite(drawn.canvas.Picture(), 0, target.rect(), target.bits(), target.bytesPerLine());
    benchmark::DoNotOptimize(target.constBits());
}

// The same with Qt's painter: the picture, then each inked 64 x 64 tile as an 8-bit image with
// a colour table, as the canvas painted before.
void compositeWithQPainter(benchmark::State &state, VertexOrder order, QSize size)
{
    DrawnCanvas drawn(order, size);
    const DrawingLayer &layer = drawn.canvas.layer();
    constexpr int T = DrawingLayer::TileSize;
    std::vector<std::pair<QPoint, QImage>> tiles;
    for (int ty = 0; ty < size.height(); ty += T)
        for (int tx = 0; tx < size.width(); tx += T) {
            QImage tile(T, T, QImage::Format_Indexed8);
            tile.setColorTable({0, qRgb(255, 0, 0), qRgb(0, 0, 0)});
            tile.fill(0);
            bool inked = false;
            for (int y = 0; y < T; ++y)
                for (int x = 0; x < T; ++x)
                    if (const QRgb p = layer.pixel(tx + x, ty + y)) {
                        tile.setPixel(x, y, p == qRgb(255, 0, 0) ? 1 : 2);
                        inked = true;
                    }
            if (inked)
                tiles.emplace_back(QPoint(tx, ty), tile);
        }
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, drawn.canvas.Picture());
        for (const auto &[at, tile] : tiles)
            painter.drawImage(at, tile);
    }
    benchmark::DoNotOptimize(target.constBits());
}

const bool registered = [] {
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random})
        for (int lastVertex : LastVertexCases)
            for (QSize canvas : CanvasCases) {
                benchmark::RegisterBenchmark(rowName("redraw", order, lastVertex, canvas).c_str(),
                                             redraw, order, lastVertex, canvas)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                benchmark::RegisterBenchmark(rowName("draw_limit", order, lastVertex, canvas).c_str(),
                                             drawLimit, order, lastVertex, canvas)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(rowName("tiled_draw_limit", order, lastVertex, canvas).c_str(),
                                             tiledDrawLimit, order, lastVertex, canvas)
                    ->Unit(benchmark::kMillisecond);
            }
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random}) {
        benchmark::RegisterBenchmark(rowName("redraw_one_by_one", order, 32767, {4096, 3072}).c_str(),
                                     redrawOneByOne, order, 32767, QSize(4096, 3072))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(rowName("composite", order, 32767, {4096, 3072}).c_str(), composite,
                                     order, QSize(4096, 3072))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(rowName("composite_qpainter", order, 32767, {4096, 3072}).c_str(),
                                     compositeWithQPainter, order, QSize(4096, 3072))
            ->Unit(benchmark::kMillisecond);
    }
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random})
        benchmark::RegisterBenchmark(rowName("redraw_qpainter", order, 32767, {4096, 3072}).c_str(),
                                     redrawWithQPainter, order, 32767, QSize(4096, 3072))
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
