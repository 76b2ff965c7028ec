// SPDX-License-Identifier: MIT
#include "raster/OutlineHits.h"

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

int nearestEdge(const std::vector<Vertex> &vertices, int last, QPoint at)
{
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= last; ++i) {
        const Vertex &a = vertices[size_t(i)];
        const Vertex &b = vertices[size_t(i < last ? i + 1 : 0)];
        const int64_t ex = b.X - a.X, ey = b.Y - a.Y;
        const int64_t px = at.x() - a.X, py = at.y() - a.Y;
        const int64_t along = px * ex + py * ey, length = ex * ex + ey * ey;
        // The squared distance to the edge's nearest point: an end, or the foot of the
        // perpendicular. Each is the same for the edge run either way, so that edges lying on
        // each other tie exactly and the lower index wins.
        double d;
        if (along <= 0) {
            d = double(px * px + py * py);
        } else if (along >= length) {
            const int64_t qx = px - ex, qy = py - ey;
            d = double(qx * qx + qy * qy);
        } else {
            const double cross = double(px * ey - py * ex);
            d = cross * cross / double(length);
        }
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}
