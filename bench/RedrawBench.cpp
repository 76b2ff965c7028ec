// The click path: clear the layer, store the vertex, draw every marker and edge. Against it,
// the same pixels written into a plain 32-bit layer with the simplest integer loops, and
// Qt's own painter doing the same drawing (the measurement behind our own rasteriser).
#include "Outlines.h"

#include "model/PolygonColVar.h"
#include "platform/PictureBox.h"
#include "ui/frmMain.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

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
    Vertices = makeOutline(order, lastVertex + 1, canvasSize);
    LastVertex = int16_t(lastVertex);
    CurrentVertex = 0;
    main.MouseX = Vertices[0].X;
    main.MouseY = Vertices[0].Y;
    for (auto _ : state)
        emit main.picMain->Click();
    benchmark::DoNotOptimize(main.picMain->layer().pixel(Vertices[0].X + 3, Vertices[0].Y));
}

// The hardware's share of the job: a 32-bit layer cleared whole, then each pixel written with
// a bounds check, lines by textbook Bresenham, circles as their 16 points.
void redrawLimit(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    const std::vector<Vertex> vertices = makeOutline(order, lastVertex + 1, canvasSize);
    const int w = canvasSize.width(), h = canvasSize.height();
    std::vector<uint32_t> layer(size_t(w) * h);
    const auto plot = [&](int x, int y, uint32_t color) {
        if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h))
            layer[size_t(y) * w + x] = color;
    };
    static constexpr int Ring[16][2] = {{3, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 3}, {-1, 3}, {-2, 2}, {-3, 1},
                                        {-3, 0}, {-3, -1}, {-2, -2}, {-1, -3}, {0, -3}, {1, -3}, {2, -2}, {3, -1}};
    for (auto _ : state) {
        std::fill(layer.begin(), layer.end(), 0u);
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex a = vertices[i], b = vertices[i + 1 < vertices.size() ? i + 1 : 0];
            for (const auto &p : Ring)
                plot(a.X + p[0], a.Y + p[1], 0xffff0000u);
            int x = a.X, y = a.Y;
            const int dx = std::abs(b.X - a.X), sx = a.X < b.X ? 1 : -1;
            const int dy = -std::abs(b.Y - a.Y), sy = a.Y < b.Y ? 1 : -1;
            int error = dx + dy;
            for (;;) {
                plot(x, y, 0xff000000u);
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
        benchmark::DoNotOptimize(layer.data());
        benchmark::ClobberMemory();
    }
}

void redrawWithQPainter(benchmark::State &state, VertexOrder order, int lastVertex, QSize canvasSize)
{
    const std::vector<Vertex> vertices = makeOutline(order, lastVertex + 1, canvasSize);
    QImage layer(canvasSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex a = vertices[i], b = vertices[i + 1 < vertices.size() ? i + 1 : 0];
            painter.setPen(QPen(QColor(255, 0, 0), 0));
            painter.drawEllipse(QPointF(a.X, a.Y), 3.0, 3.0);
            painter.setPen(QPen(QColor(0, 0, 0), 0));
            painter.drawLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y));
        }
    }
    benchmark::DoNotOptimize(layer.constBits());
}

const bool registered = [] {
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random})
        for (int lastVertex : LastVertexCases)
            for (QSize canvas : CanvasCases) {
                benchmark::RegisterBenchmark(rowName("redraw", order, lastVertex, canvas).c_str(),
                                             redraw, order, lastVertex, canvas)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(rowName("redraw_limit", order, lastVertex, canvas).c_str(),
                                             redrawLimit, order, lastVertex, canvas)
                    ->Unit(benchmark::kMillisecond);
            }
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random})
        benchmark::RegisterBenchmark(rowName("redraw_qpainter", order, 32767, {4096, 3072}).c_str(),
                                     redrawWithQPainter, order, 32767, QSize(4096, 3072))
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
