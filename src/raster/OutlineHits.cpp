// SPDX-License-Identifier: MIT
#include "raster/OutlineHits.h"

#include <algorithm>
#include <cstdint>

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
    double best = -1;
    for (int i = 0; i <= last; ++i) {
        const Vertex &from = vertices[size_t(i)];
        const Vertex &to = vertices[size_t(i < last ? i + 1 : 0)];
        // An edge gives the same distance whichever way it runs, so that edges that lie on
        // each other tie exactly, and the lower index wins.
        const bool forwards = from.X < to.X || (from.X == to.X && from.Y <= to.Y);
        const Vertex &a = forwards ? from : to;
        const Vertex &b = forwards ? to : from;
        const double ex = b.X - a.X, ey = b.Y - a.Y;
        const double px = at.x() - a.X, py = at.y() - a.Y;
        const double length = ex * ex + ey * ey;
        // The point of the edge nearest to at: its projection, held within the edge's ends.
        const double t = length > 0 ? std::clamp((px * ex + py * ey) / length, 0.0, 1.0) : 0.0;
        const double dx = px - t * ex, dy = py - t * ey;
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}
