// SPDX-License-Identifier: MIT
#include "raster/Simplify.h"

#include <quorvane/collision_geometry.hpp>

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

using quorvane::Vertex;

namespace {

std::int64_t turn(Vertex a, Vertex b, Vertex c) { return quorvane::detail::cross(a, b, c); }

// Whether b lies on the straight line from a to c, between them: a-b-c goes straight on.
bool straightThrough(Vertex a, Vertex b, Vertex c)
{
    if (turn(a, b, c) != 0)
        return false;
    return (std::int64_t(b.x) - a.x) * (std::int64_t(c.x) - b.x) + (std::int64_t(b.y) - a.y) * (std::int64_t(c.y) - b.y) > 0;
}

double distanceToSegment(Vertex p, Vertex a, Vertex b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - t * dx, py - t * dy);
}

// Vertices kept of the original, by their indices, walked in order around the outline.
class Kept
{
public:
    Kept(const std::vector<Vertex> &outline) : v_(outline), keep_(outline.size(), false) {}

    void keep(std::size_t i) { keep_[i] = true; }
    bool kept(std::size_t i) const { return keep_[i]; }

    // The vertex of the span after i up to j (exclusive) farthest from the segment i-j, or none.
    std::pair<std::size_t, double> farthest(std::size_t i, std::size_t j) const
    {
        const std::size_t n = v_.size();
        std::pair<std::size_t, double> best{n, -1};
        for (std::size_t k = (i + 1) % n; k != j; k = (k + 1) % n) {
            const double d = distanceToSegment(v_[k], v_[i], v_[j]);
            if (d > best.second)
                best = {k, d};
        }
        return best;
    }

    // Douglas and Peucker's splitting of the spans from i to j and back, farthest vertex first:
    // the vertices farther than the tolerance from their chord, in the order they are kept, so
    // that the first m of them are the best m the splitting gives.
    std::vector<std::size_t> split(std::size_t i, std::size_t j, double tolerance) const
    {
        struct Span {
            double distance;
            std::size_t farthest, from, to;
            bool operator<(const Span &other) const { return distance < other.distance || (distance == other.distance && farthest > other.farthest); }
        };
        std::priority_queue<Span> spans;
        const auto add = [&](std::size_t from, std::size_t to) {
            const auto [k, distance] = farthest(from, to);
            if (k != v_.size() && distance > tolerance)
                spans.push({distance, k, from, to});
        };
        add(i, j);
        add(j, i);
        std::vector<std::size_t> order;
        while (!spans.empty()) {
            const Span span = spans.top();
            spans.pop();
            order.push_back(span.farthest);
            add(span.from, span.farthest);
            add(span.farthest, span.to);
        }
        return order;
    }

    std::vector<std::size_t> indices() const
    {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < keep_.size(); ++i)
            if (keep_[i])
                out.push_back(i);
        return out;
    }

private:
    const std::vector<Vertex> &v_;
    std::vector<bool> keep_;
};

} // namespace

std::vector<Vertex> dropRedundantVertices(std::vector<Vertex> outline)
{
    // Each pass can leave a new straight corner or repeat where one went; until none is left.
    for (bool changed = true; changed && outline.size() > 2;) {
        changed = false;
        std::vector<Vertex> kept;
        for (const Vertex v : outline)
            if (kept.empty() || !(v == kept.back()))
                kept.push_back(v);
        while (kept.size() >= 2 && kept.front() == kept.back())
            kept.pop_back();
        changed = kept.size() != outline.size();
        outline = std::move(kept);
        kept.clear();
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n && n > 2; ++i) {
            const Vertex before = kept.empty() ? outline[n - 1] : kept.back();
            if (straightThrough(before, outline[i], outline[(i + 1) % n])) {
                changed = true;
                continue;
            }
            kept.push_back(outline[i]);
        }
        if (n > 2)
            outline = std::move(kept);
    }
    return outline;
}

namespace {

// The kept vertices as an outline; where the shortcuts cross, each crossing edge gets back the
// original vertex farthest from it. An original edge cannot cross another, so every round
// keeps one more vertex.
std::vector<Vertex> withoutCrossings(const std::vector<Vertex> &outline, Kept &kept, bool simple)
{
    for (;;) {
        const std::vector<std::size_t> at = kept.indices();
        std::vector<Vertex> shape;
        for (const std::size_t i : at)
            shape.push_back(outline[i]);
        if (!simple || quorvane::is_simple(shape))
            return shape;
        const quorvane::ContactSearch contacts = quorvane::find_contacts(shape, 64);
        bool grew = false;
        for (const quorvane::EdgeContact &contact : contacts.contacts)
            for (const std::size_t edge : {contact.edge_a, contact.edge_b}) {
                const std::size_t from = at[edge], to = at[(edge + 1) % at.size()];
                const std::size_t k = kept.farthest(from, to).first;
                if (k != outline.size() && !kept.kept(k)) {
                    kept.keep(k);
                    grew = true;
                }
            }
        if (!grew) // is_simple and the contact search disagree: keep the outline as it was
            return outline;
    }
}

} // namespace

std::vector<Vertex> simplifyOutline(const std::vector<Vertex> &original, double tolerance, std::size_t maxVertices)
{
    const std::vector<Vertex> outline = dropRedundantVertices(original);
    const std::size_t n = outline.size();
    if ((tolerance <= 0 && n <= maxVertices) || n <= 3)
        return outline;
    const bool simple = quorvane::is_simple(outline);

    // Anchors that split the closed outline into two chains: its lowest vertex and the vertex
    // farthest from it.
    std::size_t first = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (quorvane::detail::lexically_less(outline[i], outline[first]))
            first = i;
    std::size_t second = first;
    double farthest = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = std::hypot(double(outline[i].x) - outline[first].x, double(outline[i].y) - outline[first].y);
        if (d > farthest)
            farthest = d, second = i;
    }
    const Kept all(outline);
    const std::vector<std::size_t> order = all.split(first, second, std::max(tolerance, 0.0));
    // The anchors and the first `count` vertices of the order, made simple again.
    const auto keeping = [&](std::size_t count) {
        Kept kept(outline);
        kept.keep(first);
        kept.keep(second);
        for (std::size_t k = 0; k < count; ++k)
            kept.keep(order[k]);
        if (kept.indices().size() < 3) { // all of it within the tolerance of one line: a triangle
            const auto a = kept.farthest(first, second), b = kept.farthest(second, first);
            kept.keep(a.second >= b.second ? a.first : b.first);
        }
        return withoutCrossings(outline, kept, simple);
    };
    std::vector<Vertex> shape = keeping(order.size());
    if (shape.size() <= maxVertices)
        return shape;
    // The most of the order that still fits once made simple: what making it simple adds
    // grows with what is kept, so a bisection finds it.
    std::size_t fits = 0, fitsNot = order.size();
    while (fitsNot - fits > 1) {
        const std::size_t middle = fits + (fitsNot - fits) / 2;
        if (keeping(middle).size() <= maxVertices)
            fits = middle;
        else
            fitsNot = middle;
    }
    return keeping(fits);
}

namespace {

// A closed path along the pixel grid as every corner it passes (one a pixel apart), and which
// of them turn: the candidates for a traced outline's vertices. Twice round, so that indices
// run on past the start without a division at each step.
class GridPath
{
public:
    GridPath(const std::vector<Vertex> &turns, double tolerance)
        : within_(tolerance * (1 - 1e-12)) // a shortcut exactly at the tolerance stays in it
    {
        for (std::size_t t = 0; t < turns.size(); ++t) {
            const Vertex a = turns[t], b = turns[(t + 1) % turns.size()];
            const int steps = std::abs(b.x - a.x) + std::abs(b.y - a.y);
            const int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
            for (int s = 0; s < steps; ++s) {
                points_.push_back(Vertex{std::int16_t(a.x + s * sx), std::int16_t(a.y + s * sy)});
                turns_.push_back(s == 0);
            }
        }
        size_ = points_.size();
        points_.insert(points_.end(), points_.begin(), points_.end());
        turns_.insert(turns_.end(), turns_.begin(), turns_.end());
    }

    std::size_t size() const { return size_; }
    // Points 0 to twice the size.
    Vertex at(std::size_t k) const { return points_[k]; }
    bool turns(std::size_t k) const { return turns_[k]; }

    // Calls fit(j) for each point j after point i, up to `limit` (indices running on round the
    // path), that a straight line from point i reaches within the tolerance of the path between
    // them. The directions from i that pass near enough to every turn so far make a cone,
    // narrowed at each turn; a point fits while it lies in the cone and no turn before it is
    // farther from i than it is (so that none lies beyond the shortcut's end). The walk stops
    // where the cone closes.
    template <typename Fit>
    void shortcuts(std::size_t i, std::size_t limit, const Fit &fit) const
    {
        const Vertex from = at(i);
        const double e2 = within_ * within_;
        bool open = true; // no turn has narrowed the cone yet
        double rx = 0, ry = 0, lx = 0, ly = 0, farthest2 = 0;
        const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
        const auto in = [&](double vx, double vy, double ax, double ay, double bx, double by) {
            return cross(ax, ay, vx, vy) >= 0 && cross(vx, vy, bx, by) >= 0;
        };
        for (std::size_t k = i + 1; k <= limit; ++k) {
            const double qx = double(at(k).x) - from.x, qy = double(at(k).y) - from.y, d2 = qx * qx + qy * qy;
            if (d2 >= farthest2 && (open || in(qx, qy, rx, ry, lx, ly)))
                fit(k);
            if (!turns(k) || d2 <= e2)
                continue;
            // The lines through `from` that pass within the tolerance of this turn, on its side.
            const double s = std::sqrt(d2 - e2), e = within_;
            const double r2x = qx * s + qy * e, r2y = qy * s - qx * e, l2x = qx * s - qy * e, l2y = qy * s + qx * e;
            farthest2 = std::max(farthest2, d2);
            if (open) {
                rx = r2x, ry = r2y, lx = l2x, ly = l2y, open = false;
                continue;
            }
            const bool keepRight = in(rx, ry, r2x, r2y, l2x, l2y), takeRight = !keepRight && in(r2x, r2y, rx, ry, lx, ly);
            const bool keepLeft = in(lx, ly, r2x, r2y, l2x, l2y), takeLeft = !keepLeft && in(l2x, l2y, rx, ry, lx, ly);
            if (!(keepRight || takeRight) || !(keepLeft || takeLeft))
                return;
            if (takeRight)
                rx = r2x, ry = r2y;
            if (takeLeft)
                lx = l2x, ly = l2y;
        }
    }

    // The farthest point a shortcut from i reaches, up to `limit`.
    std::size_t reach(std::size_t i, std::size_t limit) const
    {
        std::size_t j = i + 1;
        shortcuts(i, limit, [&](std::size_t k) { j = k; });
        return j;
    }

    // Whether the straight line from point i to point j (i < j) is within the tolerance of the
    // path between them: the distance to a segment along a straight stretch is largest at its
    // ends, so the turns between tell it.
    bool fits(std::size_t i, std::size_t j) const
    {
        for (std::size_t k = i + 1; k < j; ++k)
            if (turns(k) && distanceToSegment(at(k), at(i), at(j)) > within_)
                return false;
        return true;
    }

    // Few shortcuts round the path from point s: from each vertex, of the `ahead` farthest
    // points its shortcuts reach, the one whose own shortcut reaches farthest. Looking one
    // shortcut ahead matters on the grid, where a point a pixel on can reach much farther.
    std::vector<std::size_t> around(std::size_t s, std::size_t ahead) const
    {
        std::vector<std::size_t> at{s}, reached;
        const std::size_t end = s + size();
        for (std::size_t v = s;;) {
            reached.clear();
            shortcuts(v, end, [&](std::size_t k) { reached.push_back(k); });
            if (reached.back() == end)
                return at;
            std::size_t next = reached.back(), farthest = 0;
            for (std::size_t c = reached.size(); c-- > 0 && c + ahead >= reached.size();)
                if (const std::size_t r = reach(reached[c], end); r > farthest)
                    farthest = r, next = reached[c];
            at.push_back(next);
            v = next;
        }
    }

private:
    std::vector<Vertex> points_;
    std::vector<std::uint8_t> turns_;
    std::size_t size_ = 0;
    double within_;
};

} // namespace

std::vector<Vertex> simplifyGridOutline(const std::vector<Vertex> &turns, double tolerance)
{
    if (tolerance <= 0)
        return dropRedundantVertices(turns);
    const GridPath path(dropRedundantVertices(turns), tolerance);
    const std::size_t n = path.size();
    if (n < 4)
        return dropRedundantVertices(turns);
    // From a turn, since a square's corners are its fewest vertices. Looking four points
    // ahead comes within a vertex or two of the fewest on small sprites; trying other starts
    // or looking farther won a vertex in a hundred, at several times the time.
    std::vector<std::size_t> best = path.around(0, 4);
    // The same count with a vertex on the path's nearest turn where that still fits, so that
    // a square stays its four corners.
    const std::size_t m = best.size();
    for (std::size_t v = 0; v < m && m >= 3; ++v) {
        std::size_t before = best[(v + m - 1) % m], here = best[v], after = best[(v + 1) % m];
        if (path.turns(here))
            continue;
        // Indices that increase from `before` through `after`.
        if (here < before)
            here += n;
        if (after < here)
            after += n;
        std::size_t back = here, on = here;
        while (back > before && !path.turns(back))
            --back;
        while (on < after && !path.turns(on))
            ++on;
        for (const std::size_t to : {here - back <= on - here ? back : on, here - back <= on - here ? on : back})
            if (to > before && to < after && path.turns(to) && path.fits(before, to) && path.fits(to, after)) {
                best[v] = to % n;
                break;
            }
    }
    std::vector<Vertex> outline;
    for (const std::size_t k : best)
        outline.push_back(path.at(k));
    return dropRedundantVertices(std::move(outline));
}
