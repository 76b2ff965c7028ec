// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_reader.hpp>

#include <QImage>

#include <optional>
#include <vector>

struct TraceOptions {
    // A pixel whose alpha is at least this is opaque (pictures with alpha).
    int alphaThreshold = 128;
    // Pixels of any colour but this one are opaque (pictures without alpha); unset: the
    // top-left pixel's colour.
    std::optional<QRgb> colourKey;
    // How far, in pixels, the outline may stray from the traced pixel edges.
    double tolerance = 1.0;
    // The tolerance grows until the outline has no more vertices than this.
    std::size_t maxVertices = quorvane::max_vertices;
};

// The outlines of the picture's opaque regions, largest region first. Each follows the
// outer edge of a region of pixels joined side by side (holes are left out), at the corners
// of the pixel grid, then simplified within the tolerance. Every outline is a simple polygon,
// clockwise on the picture, with at most maxVertices vertices and none at (0, 0), which a
// collision file takes for a vertex never placed (that corner is cut by half a pixel). Empty
// when nothing is opaque.
std::vector<std::vector<quorvane::Vertex>> traceOutlines(const QImage &picture, const TraceOptions &options);
