// SPDX-License-Identifier: MIT
// Quorvane outline geometry: header-only, C++17, the standard library only.
//
// What game code wants of an outline at load time: its area and winding, whether it is a
// simple polygon, and convex pieces for physics engines that take only convex shapes.
//
//     #include <quorvane/collision_geometry.hpp>
//
//     if (!quorvane::is_simple(outline.vertices))
//         return refuse("the outline crosses itself");
//     for (const auto &piece : quorvane::convex_pieces(outline.vertices, 8))
//         add_fixture(piece); // indices into outline.vertices
//
// Coordinates are the file's: pixels of the image, Y growing downwards. All arithmetic is
// exact integer arithmetic on the 16-bit coordinates.
#pragma once

#include <quorvane/collision_reader.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

namespace quorvane {

// Twice the signed area by the shoelace formula over (x, y) as the file gives them. With Y
// growing downwards, as in the picture, a positive value is an outline that runs clockwise as
// seen on the picture, and a negative one counter-clockwise; after flipping Y for an engine
// whose Y grows upwards, the sign stays and the sense of turning on the screen reverses.
inline std::int64_t twice_signed_area(const std::vector<Vertex> &outline)
{
    std::int64_t sum = 0;
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex a = outline[i], b = outline[(i + 1) % n];
        sum += std::int64_t(a.x) * b.y - std::int64_t(b.x) * a.y;
    }
    return sum;
}

inline double signed_area(const std::vector<Vertex> &outline)
{
    return double(twice_signed_area(outline)) / 2;
}

// The sense in which the outline runs as seen on the picture (Y downwards).
enum class Winding { clockwise, counterclockwise, none };

inline Winding winding(const std::vector<Vertex> &outline)
{
    const std::int64_t area = twice_signed_area(outline);
    return area > 0 ? Winding::clockwise : area < 0 ? Winding::counterclockwise : Winding::none;
}

namespace detail {

inline std::int64_t cross(Vertex o, Vertex a, Vertex b)
{
    return (std::int64_t(a.x) - o.x) * (std::int64_t(b.y) - o.y) -
           (std::int64_t(a.y) - o.y) * (std::int64_t(b.x) - o.x);
}

inline int sign(std::int64_t v) { return (v > 0) - (v < 0); }

inline bool lexically_less(Vertex a, Vertex b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// p on the closed segment ab, given that the three are collinear.
inline bool within(Vertex a, Vertex b, Vertex p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd share a point.
inline bool segments_meet(Vertex a, Vertex b, Vertex c, Vertex d)
{
    const int d1 = sign(cross(c, d, a)), d2 = sign(cross(c, d, b));
    const int d3 = sign(cross(a, b, c)), d4 = sign(cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) ||
           (d3 == 0 && within(a, b, c)) || (d4 == 0 && within(a, b, d));
}

// Edges i and j of the outline (edge i runs from vertex i to vertex i + 1) meet where a simple
// polygon's may not: anywhere for edges that are not neighbours, and for neighbours anywhere
// but at their one shared vertex (they fold back onto each other).
inline bool edges_clash(const std::vector<Vertex> &v, std::size_t i, std::size_t j)
{
    const std::size_t n = v.size();
    if (i == j)
        return false;
    const Vertex a = v[i], b = v[(i + 1) % n], c = v[j], d = v[(j + 1) % n];
    if ((i + 1) % n == j) // b == c is their shared vertex
        return cross(a, b, d) == 0 && (within(a, b, d) || within(c, d, a));
    if ((j + 1) % n == i) // d == a
        return cross(c, d, b) == 0 && (within(c, d, b) || within(a, b, c));
    return segments_meet(a, b, c, d);
}

// The outline's edges in a sweep from left to right, ordered by where they cross the sweep
// line; an edge the line runs along counts at the sweep point's height.
class EdgeSweep
{
public:
    explicit EdgeSweep(const std::vector<Vertex> &outline) : v_(outline) {}

    Vertex at{};

    Vertex left(std::size_t e) const { return lexically_less(v_[e], next(e)) ? v_[e] : next(e); }
    Vertex right(std::size_t e) const { return lexically_less(v_[e], next(e)) ? next(e) : v_[e]; }

    bool operator()(std::size_t e, std::size_t f) const
    {
        if (e == f)
            return false;
        // Heights at the sweep line as fractions num / den with den > 0, compared exactly.
        std::int64_t en, ed, fn, fd;
        height(e, en, ed);
        height(f, fn, fd);
        const std::int64_t lhs = en * fd, rhs = fn * ed;
        if (lhs != rhs)
            return lhs < rhs;
        // Through the same point: the one rising less lies lower to the right of it.
        const int turn = sign(slope_cross(e, f));
        if (turn != 0)
            return turn > 0;
        return e < f;
    }

private:
    Vertex next(std::size_t e) const { return v_[(e + 1) % v_.size()]; }

    void height(std::size_t e, std::int64_t &num, std::int64_t &den) const
    {
        const Vertex l = left(e), r = right(e);
        if (l.x == r.x) { // along the sweep line: the sweep point's height, within the edge
            num = std::clamp<std::int64_t>(at.y, l.y, r.y);
            den = 1;
            return;
        }
        den = std::int64_t(r.x) - l.x;
        num = std::int64_t(l.y) * den + (std::int64_t(r.y) - l.y) * (std::int64_t(at.x) - l.x);
    }

    // Positive when f rises more steeply than e (as dy/dx, vertical the steepest).
    std::int64_t slope_cross(std::size_t e, std::size_t f) const
    {
        const Vertex el = left(e), er = right(e), fl = left(f), fr = right(f);
        return (std::int64_t(er.x) - el.x) * (std::int64_t(fr.y) - fl.y) -
               (std::int64_t(er.y) - el.y) * (std::int64_t(fr.x) - fl.x);
    }

    const std::vector<Vertex> &v_;
};

} // namespace detail

// Whether the outline is a simple polygon: at least three vertices, none repeated, and no two
// edges meeting but neighbours at their shared vertex. A vertex on the straight line between
// its neighbours is allowed. O(n log n): one sweep that stops at the first clash.
inline bool is_simple(const std::vector<Vertex> &outline)
{
    const std::size_t n = outline.size();
    if (n < 3)
        return false;
    struct Event {
        Vertex at;
        bool starts;
        std::size_t edge;
    };
    std::vector<Event> events;
    events.reserve(2 * n);
    detail::EdgeSweep order(outline);
    for (std::size_t e = 0; e < n; ++e) {
        events.push_back({order.left(e), true, e});
        events.push_back({order.right(e), false, e});
    }
    // Edges starting at a point enter before those ending there leave, so that touching
    // edges meet in the sweep.
    std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
        if (a.at != b.at)
            return detail::lexically_less(a.at, b.at);
        return a.starts > b.starts;
    });
    for (std::size_t k = 1; k < events.size(); ++k) { // a repeated vertex starts two edges twice
        if (events[k].starts && events[k - 1].starts && events[k].at == events[k - 1].at) {
            const std::size_t e = events[k].edge, f = events[k - 1].edge;
            if (e != (f + 1) % n && f != (e + 1) % n)
                return false;
        }
    }

    std::set<std::size_t, detail::EdgeSweep &> active(order);
    std::vector<std::set<std::size_t, detail::EdgeSweep &>::iterator> where(n, active.end());
    const auto clash = [&outline](std::size_t e, std::size_t f) {
        return detail::edges_clash(outline, e, f);
    };
    for (const Event &event : events) {
        order.at = event.at;
        if (event.starts) {
            const auto [it, inserted] = active.insert(event.edge);
            if (!inserted)
                return false;
            where[event.edge] = it;
            if (it != active.begin() && clash(*std::prev(it), *it))
                return false;
            if (std::next(it) != active.end() && clash(*it, *std::next(it)))
                return false;
        } else {
            const auto it = where[event.edge];
            if (it != active.begin() && std::next(it) != active.end() &&
                clash(*std::prev(it), *std::next(it)))
                return false;
            active.erase(it);
        }
    }
    return true;
}

namespace detail {

// Convex pieces by exact dynamic programming over the outline's diagonals: a piece of the
// sub-polygon i..j that holds its closing chord (j, i) is a convex chain i = a0 < ... < am = j of
// edges and diagonals, each of which closes a sub-polygon of its own. Exact, and polynomial
// (about n^5 / 120 steps), so used for small outlines only. Vertices counter-clockwise in the
// arithmetic's sense (twice_signed_area > 0).
class ExactPartition
{
public:
    ExactPartition(const std::vector<Vertex> &v, std::size_t maxCorners)
        : v_(v), n_(v.size()), max_(maxCorners ? maxCorners : v.size()),
          inside_(n_ * n_, false), best_(n_ * n_, unknown)
    {
        for (std::size_t i = 0; i < n_; ++i)
            for (std::size_t j = i + 1; j < n_; ++j)
                inside_[i * n_ + j] = inside_[j * n_ + i] = j == i + 1 || (i == 0 && j == n_ - 1) || diagonal(i, j);
    }

    // Pieces as vertex indices, each counter-clockwise; empty when none fits max_.
    std::vector<std::vector<std::size_t>> pieces()
    {
        std::vector<std::vector<std::size_t>> out;
        if (solve(0, n_ - 1) == infinite)
            return out;
        collect(0, n_ - 1, out);
        return out;
    }

private:
    static constexpr std::size_t unknown = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t infinite = unknown - 1;

    bool edge(std::size_t i, std::size_t j) const { return j == i + 1 || (i == 0 && j == n_ - 1); }

    // From i towards j runs inside the outline's corner at i, convex or reflex.
    bool inCone(std::size_t i, std::size_t j) const
    {
        const Vertex p = v_[(i + n_ - 1) % n_], c = v_[i], q = v_[(i + 1) % n_], d = v_[j];
        if (cross(p, c, q) > 0)
            return cross(c, d, p) > 0 && cross(c, q, d) > 0;
        return !(cross(c, d, q) >= 0 && cross(c, p, d) >= 0);
    }

    bool diagonal(std::size_t i, std::size_t j) const
    {
        if (!inCone(i, j) || !inCone(j, i))
            return false;
        for (std::size_t e = 0; e < n_; ++e) {
            const std::size_t f = (e + 1) % n_;
            if (e == i || e == j || f == i || f == j)
                continue;
            if (segments_meet(v_[i], v_[j], v_[e], v_[f]))
                return false;
        }
        // A diagonal through another vertex of the ends' own edges would run along them.
        for (std::size_t k : {(i + n_ - 1) % n_, (i + 1) % n_, (j + n_ - 1) % n_, (j + 1) % n_})
            if (k != i && k != j && cross(v_[i], v_[j], v_[k]) == 0 && within(v_[i], v_[j], v_[k]))
                return false;
        return true;
    }

    bool convexTurn(std::size_t a, std::size_t b, std::size_t c) const
    {
        const std::int64_t t = cross(v_[a], v_[b], v_[c]);
        if (t != 0)
            return t > 0;
        const Vertex u = v_[a], w = v_[b], z = v_[c];
        return (std::int64_t(w.x) - u.x) * (std::int64_t(z.x) - w.x) +
                   (std::int64_t(w.y) - u.y) * (std::int64_t(z.y) - w.y) > 0;
    }

    std::size_t cost(std::size_t a, std::size_t b) { return edge(a, b) ? 0 : solve(a, b); }

    // The fewest pieces of the sub-polygon a..b closed by the chord (b, a).
    std::size_t solve(std::size_t i, std::size_t j)
    {
        std::size_t &memo = best_[i * n_ + j];
        if (memo != unknown)
            return memo;
        memo = infinite;
        std::vector<std::size_t> chain;
        memo = search(i, j, chain, false);
        return memo;
    }

    bool straight(std::size_t a, std::size_t b, std::size_t c) const
    {
        return cross(v_[a], v_[b], v_[c]) == 0;
    }

    // The best chain from the piece's first vertex i to j, vertex by vertex, by dynamic
    // programming over the chain's last edge (prev, cur) and the corners before cur that are
    // not straight. With `record`, the chain is left in `chain`.
    std::size_t search(std::size_t i, std::size_t j, std::vector<std::size_t> &chain, bool record)
    {
        const std::size_t span = j - i + 1;
        const std::size_t limit = std::min(max_, span);
        const auto key = [&](std::size_t prev, std::size_t cur, std::size_t corners) {
            return ((prev - i) * span + (cur - i)) * (limit + 1) + corners;
        };
        std::vector<std::size_t> cheapest(span * span * (limit + 1), infinite);
        std::vector<std::size_t> from(cheapest.size(), unknown);
        for (std::size_t b = i + 1; b < j; ++b) {
            if (!inside_[i * n_ + b] || !convexTurn(j, i, b))
                continue;
            const std::size_t c = cost(i, b);
            if (c != infinite)
                cheapest[key(i, b, straight(j, i, b) ? 0 : 1)] = c;
        }
        std::size_t best = infinite, bestKey = unknown;
        for (std::size_t cur = i + 1; cur <= j; ++cur)
            for (std::size_t prev = i; prev < cur; ++prev)
                for (std::size_t corners = 0; corners <= limit; ++corners) {
                    const std::size_t here = cheapest[key(prev, cur, corners)];
                    if (here == infinite)
                        continue;
                    if (cur == j) {
                        const std::size_t total = corners + (straight(prev, j, i) ? 0 : 1);
                        if (total >= 3 && total <= limit && convexTurn(prev, j, i) && here + 1 < best) {
                            best = here + 1;
                            bestKey = key(prev, cur, corners);
                        }
                        continue;
                    }
                    for (std::size_t next = cur + 1; next <= j; ++next) {
                        if (!inside_[cur * n_ + next] || !convexTurn(prev, cur, next))
                            continue;
                        const std::size_t more = corners + (straight(prev, cur, next) ? 0 : 1);
                        if (more > limit)
                            continue;
                        const std::size_t c = cost(cur, next);
                        if (c == infinite)
                            continue;
                        std::size_t &slot = cheapest[key(cur, next, more)];
                        if (here + c < slot) {
                            slot = here + c;
                            from[key(cur, next, more)] = key(prev, cur, corners);
                        }
                    }
                }
        if (record && bestKey != unknown) {
            chain.clear();
            for (std::size_t k = bestKey; k != unknown; k = from[k]) {
                chain.push_back(i + (k / (limit + 1)) % span);
                if (from[k] == unknown)
                    chain.push_back(i + (k / (limit + 1)) / span);
            }
            std::reverse(chain.begin(), chain.end());
        }
        return best;
    }

    void collect(std::size_t i, std::size_t j, std::vector<std::vector<std::size_t>> &out)
    {
        std::vector<std::size_t> chain;
        search(i, j, chain, true);
        for (std::size_t t = 0; t + 1 < chain.size(); ++t)
            if (!edge(chain[t], chain[t + 1]))
                collect(chain[t], chain[t + 1], out);
        out.push_back(std::move(chain));
    }

    const std::vector<Vertex> &v_;
    const std::size_t n_, max_;
    std::vector<bool> inside_;
    std::vector<std::size_t> best_;
};

// Ear clipping over the outline, with the reflex corners kept in a grid, so that each ear is
// tested against its neighbourhood only. Only a reflex corner can lie in a triangle that is
// not an ear, except for a straight run of the outline from one end of the triangle's new
// edge, whose first vertex then lies in the triangle; corners that turn straight as ears go
// therefore leave the grid. Vertices counter-clockwise in the arithmetic's sense. Triangles as
// index triples.
inline std::vector<std::size_t> triangulate(const std::vector<Vertex> &v)
{
    const std::size_t n = v.size();
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    const auto convex = [&](std::size_t i) { return cross(v[prev[i]], v[i], v[next[i]]) > 0; };

    int minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const Vertex p : v) {
        minX = std::min<int>(minX, p.x), maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y), maxY = std::max<int>(maxY, p.y);
    }
    // Square cells, about one vertex to a cell, however long and thin the outline is.
    const double width = double(maxX - minX + 1), height = double(maxY - minY + 1);
    const double cell = std::max(1.0, std::sqrt(width * height / double(n)));
    const std::size_t columns = std::size_t(std::ceil(width / cell)), rows = std::size_t(std::ceil(height / cell));
    const auto column = [&](int x) { return std::min(columns - 1, std::size_t((x - minX) / cell)); };
    const auto row = [&](int y) { return std::min(rows - 1, std::size_t((y - minY) / cell)); };
    std::vector<std::vector<std::size_t>> grid(columns * rows);
    // How many corners that still block lie in each cell and each row, so that the search
    // passes over empty ones at once.
    std::vector<std::size_t> inCell(columns * rows, 0), inRow(rows, 0);
    const auto cellOf = [&](std::size_t i) { return row(v[i].y) * columns + column(v[i].x); };
    std::vector<bool> blocking(n, false), removed(n, false);
    for (std::size_t i = 0; i < n; ++i)
        if (!convex(i)) {
            blocking[i] = true;
            grid[cellOf(i)].push_back(i);
            ++inCell[cellOf(i)];
            ++inRow[row(v[i].y)];
        }

    const auto inTriangle = [&](Vertex a, Vertex b, Vertex c, Vertex q) {
        return cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0;
    };
    const auto isEar = [&](std::size_t b) {
        const std::size_t a = prev[b], c = next[b];
        if (cross(v[a], v[b], v[c]) <= 0)
            return false;
        for (const std::size_t k : {prev[a], next[c]})
            if (k != b && inTriangle(v[a], v[b], v[c], v[k]))
                return false;
        const int x0 = std::min({v[a].x, v[b].x, v[c].x}), x1 = std::max({v[a].x, v[b].x, v[c].x});
        const int y0 = std::min({v[a].y, v[b].y, v[c].y}), y1 = std::max({v[a].y, v[b].y, v[c].y});
        for (std::size_t r = row(y0); r <= row(y1); ++r) {
            if (inRow[r] == 0)
                continue;
            for (std::size_t col = column(x0); col <= column(x1); ++col) {
                if (inCell[r * columns + col] == 0)
                    continue;
                for (const std::size_t p : grid[r * columns + col]) {
                    if (removed[p] || !blocking[p] || p == a || p == b || p == c)
                        continue;
                    const Vertex q = v[p];
                    if (q == v[a] || q == v[c])
                        continue;
                    if (inTriangle(v[a], v[b], v[c], q))
                        return false;
                }
            }
        }
        return true;
    };

    std::vector<std::size_t> triangles;
    triangles.reserve(3 * (n - 2));
    std::size_t left = n, at = 0, tried = 0;
    while (left > 3) {
        if (isEar(at)) {
            const std::size_t a = prev[at], c = next[at];
            triangles.insert(triangles.end(), {a, at, c});
            removed[at] = true;
            next[a] = c;
            prev[c] = a;
            --left;
            for (const std::size_t k : {a, c})
                if (blocking[k] && cross(v[prev[k]], v[k], v[next[k]]) >= 0) {
                    blocking[k] = false;
                    --inCell[cellOf(k)];
                    --inRow[row(v[k].y)];
                }
            // Onwards rather than back: going back to a grows a fan of long thin triangles
            // from one corner across the whole outline.
            at = c;
            tried = 0;
        } else {
            at = next[at];
            if (++tried > left)
                return {}; // no ear: not a simple outline
        }
    }
    triangles.insert(triangles.end(), {prev[at], at, next[at]});
    return triangles;
}

// Hertel and Mehlhorn's merging of a triangulation: a diagonal goes whenever the two pieces
// beside it form a convex piece (of at most maxCorners corners), which leaves at most four times
// the fewest pieces. Each diagonal's two halves in a half-edge list, so each test is O(1).
inline std::vector<std::vector<std::size_t>> merge_triangles(const std::vector<Vertex> &v,
                                                               const std::vector<std::size_t> &tri,
                                                               std::size_t maxCorners)
{
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    const std::size_t halves = tri.size();
    std::vector<std::size_t> origin(tri), nextHalf(halves), prevHalf(halves), twin(halves, none),
        face(halves);
    std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
    keyed.reserve(halves);
    for (std::size_t h = 0; h < halves; ++h) {
        const std::size_t t = h / 3, k = h % 3;
        nextHalf[h] = 3 * t + (k + 1) % 3;
        prevHalf[h] = 3 * t + (k + 2) % 3;
        face[h] = t;
        const std::size_t a = tri[h], b = tri[nextHalf[h]];
        keyed.emplace_back((std::uint64_t(std::min(a, b)) << 32) | std::max(a, b), h);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t k = 0; k + 1 < keyed.size(); ++k)
        if (keyed[k].first == keyed[k + 1].first) {
            twin[keyed[k].second] = keyed[k + 1].second;
            twin[keyed[k + 1].second] = keyed[k].second;
        }

    std::vector<std::size_t> parent(halves / 3), corners(halves / 3, 3);
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&parent](std::size_t f) {
        while (parent[f] != f)
            f = parent[f] = parent[parent[f]];
        return f;
    };
    const auto turn = [&](std::size_t a, std::size_t b, std::size_t c) {
        const std::int64_t t = cross(v[a], v[b], v[c]);
        return t >= 0; // a straight corner stays convex
    };
    std::vector<bool> gone(halves, false);
    for (std::size_t h = 0; h < halves; ++h) {
        const std::size_t t = twin[h];
        if (t == none || t < h || gone[h])
            continue;
        const std::size_t u = origin[h], w = origin[t];
        const auto end = [&](std::size_t k) { return origin[nextHalf[k]]; };
        // At u: the edge into u on h's side, then the edge out of u on t's side; the same at w.
        if (!turn(origin[prevHalf[h]], u, end(nextHalf[t])) ||
            !turn(origin[prevHalf[t]], w, end(nextHalf[h])))
            continue;
        const std::size_t fa = root(face[h]), fb = root(face[t]);
        if (maxCorners && corners[fa] + corners[fb] - 2 > maxCorners)
            continue;
        nextHalf[prevHalf[h]] = nextHalf[t];
        prevHalf[nextHalf[t]] = prevHalf[h];
        nextHalf[prevHalf[t]] = nextHalf[h];
        prevHalf[nextHalf[h]] = prevHalf[t];
        gone[h] = gone[t] = true;
        parent[fb] = fa;
        corners[fa] += corners[fb] - 2;
    }

    std::vector<std::vector<std::size_t>> pieces;
    std::vector<bool> seen(halves, false);
    for (std::size_t h = 0; h < halves; ++h) {
        if (gone[h] || seen[h])
            continue;
        std::vector<std::size_t> piece;
        for (std::size_t k = h; !seen[k]; k = nextHalf[k]) {
            seen[k] = true;
            piece.push_back(origin[k]);
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Drops the corners of a piece that lie on the straight line between their neighbours.
inline void drop_straight_corners(const std::vector<Vertex> &v, std::vector<std::size_t> &piece)
{
    std::vector<std::size_t> kept;
    const std::size_t m = piece.size();
    for (std::size_t k = 0; k < m; ++k)
        if (cross(v[piece[(k + m - 1) % m]], v[piece[k]], v[piece[(k + 1) % m]]) != 0)
            kept.push_back(piece[k]);
    piece = std::move(kept);
}

} // namespace detail

// Outlines up to this many vertices are split into the fewest convex pieces possible; larger
// ones by merging a triangulation, which is fast and leaves at most four times as many.
inline constexpr std::size_t exact_convex_pieces_up_to = 40;

// Convex pieces that cover a simple outline exactly: no gaps, no overlaps, every corner an
// outline vertex (given as its index into the outline), each piece running in the outline's
// own sense, with no corner on the straight line between its neighbours. max_corners limits
// each piece's corners (8 for Box2D); 0 means no limit, and 1 or 2 are taken as 3. Empty when
// the outline is not simple (is_simple).
inline std::vector<std::vector<std::size_t>> convex_pieces(const std::vector<Vertex> &outline,
                                                           std::size_t max_corners = 0,
                                                           bool exact = true)
{
    if (!is_simple(outline))
        return {};
    if (max_corners != 0)
        max_corners = std::max<std::size_t>(max_corners, 3);
    const std::size_t n = outline.size();
    // Counter-clockwise in the arithmetic's sense, through an index map back to the outline.
    std::vector<std::size_t> index(n);
    std::iota(index.begin(), index.end(), 0);
    const bool reversed = twice_signed_area(outline) < 0;
    if (reversed)
        std::reverse(index.begin(), index.end());
    // Vertices on the straight line between their neighbours are no corner of any piece.
    std::vector<std::size_t> corners;
    for (std::size_t k = 0; k < n; ++k) {
        const Vertex a = outline[index[(k + n - 1) % n]], b = outline[index[k]], c = outline[index[(k + 1) % n]];
        if (detail::cross(a, b, c) != 0)
            corners.push_back(index[k]);
    }
    std::vector<Vertex> ring;
    ring.reserve(corners.size());
    for (const std::size_t i : corners)
        ring.push_back(outline[i]);

    std::vector<std::vector<std::size_t>> pieces;
    if (exact && ring.size() <= exact_convex_pieces_up_to)
        pieces = detail::ExactPartition(ring, max_corners).pieces();
    else
        pieces = detail::merge_triangles(ring, detail::triangulate(ring), max_corners);
    for (auto &piece : pieces) {
        detail::drop_straight_corners(ring, piece);
        for (std::size_t &k : piece)
            k = corners[k];
        if (reversed)
            std::reverse(piece.begin(), piece.end());
    }
    return pieces;
}

} // namespace quorvane
