// SPDX-License-Identifier: MIT
#include "raster/OutlineHits.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int64_t squaredScreenDistance(const Vertex &vertex, ZoomLevel level, QPoint at)
{
    const int64_t dx = level.centreOnScreen(vertex.X) - at.x();
    const int64_t dy = level.centreOnScreen(vertex.Y) - at.y();
    return dx * dx + dy * dy;
}

constexpr int64_t ReachSquared = int64_t(MarkerReach) * MarkerReach;

} // namespace

bool onMarker(const Vertex &vertex, ZoomLevel level, QPoint at)
{
    return squaredScreenDistance(vertex, level, at) <= ReachSquared;
}

int markerAt(const std::vector<Vertex> &vertices, int last, ZoomLevel level, QPoint at)
{
    int nearest = -1;
    int64_t best = ReachSquared + 1;
    for (int i = 0; i <= last; ++i) {
        const int64_t d = squaredScreenDistance(vertices[size_t(i)], level, at);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

namespace {

// The squared distance from the point (px, py), relative to the edge's start, to the edge
// (ex, ey): to an end, or to the foot of the perpendicular. Each is the same for the edge run
// either way, so that edges lying on each other tie exactly.
double squaredDistanceToEdge(int64_t px, int64_t py, int64_t ex, int64_t ey)
{
    const int64_t along = px * ex + py * ey, length = ex * ex + ey * ey;
    if (along <= 0)
        return double(px * px + py * py);
    if (along >= length) {
        const int64_t qx = px - ex, qy = py - ey;
        return double(qx * qx + qy * qy);
    }
    const double cross = double(px * ey - py * ex);
    return cross * cross / double(length);
}

} // namespace

int nearestEdge(const std::vector<Vertex> &vertices, int last, QPoint at)
{
    // No point of an edge is nearer than its bounding box, and no edge nearer than the nearest
    // found so far (or than any vertex, each lying on an edge) can be beaten by one whose box
    // lies farther: the edges are taken in blocks whose boxes are measured at once, in single
    // precision with a margin, and only those within reach are measured exactly, in order, so
    // that the lower index still wins a tie. At 32768 vertices the boxes are most of the work.
    const int x = at.x(), y = at.y();
    double best = std::numeric_limits<double>::infinity();
    constexpr int Sampled = 64;
    for (int i = 0; i <= last; i += Sampled) {
        const int64_t dx = vertices[size_t(i)].X - x, dy = vertices[size_t(i)].Y - y;
        best = std::min(best, double(dx * dx + dy * dy));
    }
    int nearest = 0;
    double found = std::numeric_limits<double>::infinity();
    const auto measure = [&](int i, const Vertex &a, const Vertex &b) {
        const double d = squaredDistanceToEdge(x - a.X, y - a.Y, b.X - a.X, b.Y - a.Y);
        if (d < found) {
            found = d;
            nearest = i;
        }
        best = std::min(best, d);
    };
    constexpr int Block = 256;
    const Vertex *v = vertices.data();
    for (int start = 0; start < last; start += Block) {
        const int count = std::min(Block, last - start);
        const float reach = float(best) * 1.0001f + 1.0f;
        unsigned char within[Block];
        int any = 0;
        for (int j = 0; j < count; ++j) {
            const int ax = v[start + j].X, ay = v[start + j].Y;
            const int bx = v[start + j + 1].X, by = v[start + j + 1].Y;
            const int outX = std::max(std::max(std::min(ax, bx) - x, x - std::max(ax, bx)), 0);
            const int outY = std::max(std::max(std::min(ay, by) - y, y - std::max(ay, by)), 0);
            const float fX = float(outX), fY = float(outY);
            const int in = fX * fX + fY * fY <= reach;
            within[j] = static_cast<unsigned char>(in);
            any |= in;
        }
        if (!any)
            continue;
        for (int j = 0; j < count; ++j)
            if (within[j])
                measure(start + j, v[start + j], v[start + j + 1]);
    }
    measure(last, v[last], v[0]);
    return nearest;
}
