// SPDX-License-Identifier: MIT
#include "FewestVertices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fewest {

namespace {

double distanceToSegment(quorvane::Vertex p, quorvane::Vertex a, quorvane::Vertex b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point on the segment: from (0,0) to (4,0), the point (7,4) gives
    // t = 1 and distance 5. A segment without length measures to a.
    const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
    return std::hypot(px - t * dx, py - t * dy);
}

} // namespace

std::size_t vertices(const std::vector<quorvane::Vertex> &turns, double tolerance)
{
    std::vector<quorvane::Vertex> corners;
    for (std::size_t t = 0; t < turns.size(); ++t) {
        const quorvane::Vertex a = turns[t], b = turns[(t + 1) % turns.size()];
        const int steps = std::abs(b.x - a.x) + std::abs(b.y - a.y);
        // Places a corner at each unit step, leaving the end to the next edge. Edges must be
        // horizontal or vertical.
        for (int s = 0; s < steps; ++s)
            corners.push_back({std::int16_t(a.x + s * ((b.x > a.x) - (b.x < a.x))), std::int16_t(a.y + s * ((b.y > a.y) - (b.y < a.y)))});
    }
    const std::size_t n = corners.size();
    const auto at = [&](std::size_t k) { return corners[k % n]; };
    // fits[i]: how far on from i each fitting shortcut goes.
    std::vector<std::vector<std::size_t>> fits(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t length = 1; length < n; ++length) {
            bool fit = true;
            // The 1e-9 absorbs rounding at the tolerance itself. A misfit does not end the search,
            // as a longer shortcut may fit again.
            for (std::size_t k = 1; k < length && fit; ++k)
                fit = distanceToSegment(at(i + k), at(i), at(i + length)) <= tolerance + 1e-9;
            if (fit)
                fits[i].push_back(length);
        }
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t best = none;
    std::vector<std::size_t> fewestTo(n + 1);
    // The best ring may begin at any corner, so each is tried as the start. Without corners the
    // result stays at the largest size_t.
    for (std::size_t s = 0; s < n; ++s) {
        std::fill(fewestTo.begin(), fewestTo.end(), none);
        fewestTo[0] = 0;
        for (std::size_t o = 0; o < n; ++o) {
            // Testing for none first keeps the addition from wrapping to 0.
            if (fewestTo[o] == none || fewestTo[o] + 1 >= best)
                continue;
            for (const std::size_t length : fits[(s + o) % n])
                if (o + length <= n)
                    fewestTo[o + length] = std::min(fewestTo[o + length], fewestTo[o] + 1);
        }
        best = std::min(best, fewestTo[n]);
    }
    return best;
}

} // namespace fewest
