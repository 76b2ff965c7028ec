// SPDX-License-Identifier: MIT
#include "Polygons.h"

#include <quorvane/collision_geometry.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace polygons {

using quorvane::Vertex;

namespace {

// Builds polygons as lists of integer vertices and measures points against them. The generators
// pass every vertex through at(), which narrows to 16 bits, so sizes have to keep coordinates
// within -32768 to 32767. An outline closes itself: the last vertex joins the first without being
// repeated. Random shapes draw from the caller's engine, so the order of calls decides which shape
// comes out.
Vertex at(int x, int y) { return Vertex{std::int16_t(x), std::int16_t(y)}; }

} // namespace

Outline comb(int teeth, int width, int depth)
{
    // The spine is 10 thick below the gaps. Two teeth with width 4 and depth 20 give (0,30) (0,0)
    // (4,0) (4,20) (8,20) (8,0) (12,0) (12,30).
    const int base = depth + 10;
    Outline o{at(0, base)};
    for (int t = 0; t < teeth; ++t) {
        const int x = t * 2 * width;
        o.push_back(at(x, 0));
        o.push_back(at(x + width, 0));
        if (t + 1 < teeth) {
            o.push_back(at(x + width, depth));
            o.push_back(at(x + 2 * width, depth));
        }
    }
    o.push_back(at((teeth * 2 - 1) * width, base));
    return o;
}

Outline spiral(int turns, int samplesPerTurn, int width)
{
    // A band along an Archimedean spiral: out along its outer wall, back along its inner one.
    // Each turn lies 2 * width further out, so the band never touches itself.
    Outline outer, inner;
    const int samples = turns * samplesPerTurn;
    const double centre = 2.0 * width * (turns + 2);
    for (int k = 0; k <= samples; ++k) {
        const double angle = 2 * std::numbers::pi * k / samplesPerTurn;
        // The radius grows by 3 * width a turn: one width for the band, two for the gap.
        const double r = 2 * width + 2.0 * width * angle / (2 * std::numbers::pi) * 1.5;
        outer.push_back(at(int(std::lround(centre + (r + width) * std::cos(angle))),
                           int(std::lround(centre + (r + width) * std::sin(angle)))));
        inner.push_back(at(int(std::lround(centre + r * std::cos(angle))),
                           int(std::lround(centre + r * std::sin(angle)))));
    }
    Outline o;
    // Rounding can put neighbouring samples on one pixel; dropping repeats avoids edges of no
    // length.
    for (const Vertex v : outer)
        if (o.empty() || !(o.back() == v))
            o.push_back(v);
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
        if (!(o.back() == *it))
            o.push_back(*it);
    if (o.size() > 1 && o.front() == o.back())
        o.pop_back();
    return o;
}

Outline serpentine(int waves, int length, int amplitude, int width)
{
    // Out along the lower wall, back along the upper one: each wall lies `width` from the other
    // straight up, so the band never touches itself.
    const auto wave = [&](int x) {
        return amplitude + int(std::lround(amplitude * std::sin(2 * std::numbers::pi * waves * x / length)));
    };
    Outline o;
    for (int x = 0; x <= length; ++x)
        o.push_back(at(x, wave(x)));
    for (int x = length; x >= 0; --x)
        o.push_back(at(x, wave(x) + width));
    return o;
}

Outline star(int points, int outer, int inner, int cx, int cy)
{
    Outline o;
    // Even steps lie on the outer radius, odd ones on the inner; five points give ten vertices 36
    // degrees apart.
    for (int k = 0; k < 2 * points; ++k) {
        const double angle = std::numbers::pi * k / points;
        const int r = k % 2 ? inner : outer;
        o.push_back(at(cx + int(std::lround(r * std::cos(angle))), cy + int(std::lround(r * std::sin(angle)))));
    }
    return o;
}

Outline randomAny(std::mt19937 &random, int n, int side)
{
    std::uniform_int_distribution<int> coordinate(0, side - 1);
    Outline o;
    for (int k = 0; k < n; ++k)
        o.push_back(at(coordinate(random), coordinate(random)));
    return o;
}

Outline randomSimple(std::mt19937 &random, int n, int side)
{
    Outline o = randomAny(random, n, side);
    // Sorting brings equal points together, as std::unique drops only adjacent repeats; the
    // shuffle then restores a random order.
    std::sort(o.begin(), o.end(), [](Vertex a, Vertex b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    o.erase(std::unique(o.begin(), o.end()), o.end());
    std::shuffle(o.begin(), o.end(), random);
    // 2-opt: reverse the path between two crossing edges until none cross; each move shortens
    // the outline, so it ends.
    const std::size_t m = o.size();
    for (int round = 0; round < 10000 && m >= 4; ++round) {
        bool moved = false;
        for (std::size_t i = 0; i < m && !moved; ++i)
            for (std::size_t j = i + 2; j < m && !moved; ++j) {
                // The first and last edges share vertex 0, so they are neighbours, not a crossing.
                if (i == 0 && j == m - 1)
                    continue;
                if (quorvane::detail::edges_clash(o, i, j)) {
                    // With i = 1 and j = 4, A B C D E F becomes A B E D C F: edges BC and EF give
                    // way to BE and CF. The search then restarts, since the edges have changed.
                    std::reverse(o.begin() + std::ptrdiff_t(i) + 1, o.begin() + std::ptrdiff_t(j) + 1);
                    moved = true;
                }
            }
        if (!moved)
            break;
    }
    return o;
}

Outline randomStarShaped(std::mt19937 &random, int n, int radius)
{
    // Angles only increase and lengths stay within the radius, so coordinates stay within 0 to 2 *
    // radius.
    std::uniform_real_distribution<double> r(0.3, 1.0);
    Outline o;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n, length = radius * r(random);
        const Vertex v = at(radius + int(std::lround(length * std::cos(angle))),
                            radius + int(std::lround(length * std::sin(angle))));
        if (o.empty() || !(o.back() == v))
            o.push_back(v);
    }
    return o;
}

bool inside(const Outline &o, double px, double py)
{
    bool in = false;
    for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const double xi = o[i].x, yi = o[i].y, xj = o[j].x, yj = o[j].y;
        // Counts crossings to the right of the point. An end exactly at py counts as not above, so
        // a shared vertex is not counted twice, and a level edge never reaches the division.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

double distanceTo(const Outline &o, double px, double py)
{
    double best = 1e300;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const Vertex a = o[i], b = o[(i + 1) % o.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, qx = px - a.x, qy = py - a.y;
        // Clamping t keeps the nearest point on the edge: from (13,4) to the edge (0,0)-(10,0), t
        // is 1.3, cut to 1, and the distance is 5. An edge of no length counts as its vertex.
        const double l = dx * dx + dy * dy, t = l > 0 ? std::clamp((qx * dx + qy * dy) / l, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(qx - t * dx, qy - t * dy));
    }
    return best;
}

} // namespace polygons
