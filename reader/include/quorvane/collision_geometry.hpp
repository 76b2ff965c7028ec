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
#include <deque>
#include <limits>
#include <numeric>
#include <queue>
#include <set>
#include <unordered_set>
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

// Edge pq followed by edge qr runs back over itself: r lies on pq's line on p's side of q. An
// edge of no length counts as folding back, as the repeated vertex it is.
inline bool folds_back(Vertex p, Vertex q, Vertex r)
{
    return p == q || q == r ||
           (cross(p, q, r) == 0 &&
            (std::int64_t(p.x) - q.x) * (std::int64_t(r.x) - q.x) + (std::int64_t(p.y) - q.y) * (std::int64_t(r.y) - q.y) > 0);
}

} // namespace detail

// How two edges of an outline meet where a simple polygon's may not.
enum class Contact {
    none,
    cross,   // each passes through the other's inside
    touch,   // they share exactly one point, an end of at least one of them
    overlap, // on one line, sharing a stretch of some length
};

// Any common point of the closed segments a0a1 and b0b1.
inline Contact segment_contact(Vertex a0, Vertex a1, Vertex b0, Vertex b1)
{
    using detail::cross;
    using detail::sign;
    const int o1 = sign(cross(a0, a1, b0)), o2 = sign(cross(a0, a1, b1));
    const int o3 = sign(cross(b0, b1, a0)), o4 = sign(cross(b0, b1, a1));
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return Contact::cross;
    if (o1 == 0 && o2 == 0 && o3 == 0 && o4 == 0) {
        // On one line: compare their stretches along it, by Y only when the line is upright.
        const bool upright = a0.x == a1.x && a1.x == b0.x && b0.x == b1.x;
        const auto along = [upright](Vertex p) { return upright ? p.y : p.x; };
        const std::int16_t start = std::max(std::min(along(a0), along(a1)), std::min(along(b0), along(b1)));
        const std::int16_t end = std::min(std::max(along(a0), along(a1)), std::max(along(b0), along(b1)));
        if (start < end)
            return Contact::overlap;
        return start == end ? Contact::touch : Contact::none;
    }
    if ((o1 == 0 && detail::within(a0, a1, b0)) || (o2 == 0 && detail::within(a0, a1, b1)) ||
        (o3 == 0 && detail::within(b0, b1, a0)) || (o4 == 0 && detail::within(b0, b1, a1)))
        return Contact::touch;
    return Contact::none;
}

// Edge i runs from vertex i to vertex i + 1, the last one back to vertex 0.
struct EdgeContact {
    std::size_t edge_a = 0; // edge_a < edge_b
    std::size_t edge_b = 0;
    Contact kind = Contact::none;
};

inline bool operator==(const EdgeContact &a, const EdgeContact &b)
{
    return a.edge_a == b.edge_a && a.edge_b == b.edge_b && a.kind == b.kind;
}
inline bool operator!=(const EdgeContact &a, const EdgeContact &b) { return !(a == b); }

struct ContactSearch {
    // Sorted by (edge_a, edge_b); at most the limit asked for.
    std::vector<EdgeContact> contacts;
    // How many were found: all of them when complete, otherwise a lower bound above the limit.
    std::size_t found = 0;
    bool complete = true;
};

namespace detail {

// Edges i and j of the outline meet where a simple polygon's may not: anywhere for edges that
// are not neighbours, and for neighbours anywhere but at their one shared vertex.
inline bool edges_clash(const std::vector<Vertex> &v, std::size_t i, std::size_t j)
{
    const std::size_t n = v.size();
    if (i == j)
        return false;
    const Vertex a = v[i], b = v[(i + 1) % n], c = v[j], d = v[(j + 1) % n];
    if ((i + 1) % n == j || (j + 1) % n == i)
        return ((i + 1) % n == j && folds_back(a, b, d)) || ((j + 1) % n == i && folds_back(c, d, b));
    return segment_contact(a, b, c, d) != Contact::none;
}

// The outline's edges of some length, in outline order, each with its index in the outline:
// the edges either side of a repeated vertex are neighbours.
struct OutlineEdges {
    std::vector<Vertex> from, to;
    std::vector<std::size_t> index;

    explicit OutlineEdges(const std::vector<Vertex> &outline)
    {
        const std::size_t n = outline.size();
        from.reserve(n);
        to.reserve(n);
        index.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vertex a = outline[i], b = outline[(i + 1) % n];
            if (a == b)
                continue;
            from.push_back(a);
            to.push_back(b);
            index.push_back(i);
        }
    }
    std::size_t count() const { return index.size(); }

    // How edges j and k meet where they may not. Neighbours share a vertex and fold back over
    // each other; two edges are neighbours on both sides.
    Contact problem(std::size_t j, std::size_t k) const
    {
        const std::size_t m = count();
        const bool kFollows = (j + 1) % m == k, jFollows = (k + 1) % m == j;
        if (!kFollows && !jFollows)
            return segment_contact(from[j], to[j], from[k], to[k]);
        if ((kFollows && folds_back(from[j], to[j], to[k])) || (jFollows && folds_back(from[k], to[k], to[j])))
            return Contact::overlap;
        return Contact::none;
    }
};

// A point of the sweep, exactly: (x + xr / d, y + yr / d) with 0 <= xr, yr < d. Vertices have
// d = 1. Where two edges cross, d is the cross product of their directions: with coordinates
// of 16 bits, directions are below 2^16 and d below 2^33, so every product below stays within
// 64 bits (each one's bound is where it is formed).
struct SweepPoint {
    std::int64_t x = 0, y = 0, xr = 0, yr = 0, d = 1;
};

// sign(a / b - c / d) for 0 <= a < b < 2^33 and 0 <= c < d < 2^33. Below 2^32 the cross
// products fit 64 bits; otherwise the fractions' reciprocals are compared, whole parts first,
// as Euclid's algorithm steps, until the denominators are small enough.
inline int compare_fractions(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    constexpr std::uint64_t small = std::uint64_t(1) << 32;
    for (;;) {
        if (a == 0 || c == 0)
            return int(c == 0) - int(a == 0);
        if (b < small && d < small) {
            const std::uint64_t left = a * d, right = c * b;
            return int(left > right) - int(left < right);
        }
        // a / b - c / d has the sign of d / c - b / a, both above 1.
        const std::uint64_t p = d / c, q = b / a;
        if (p != q)
            return p < q ? -1 : 1;
        const std::uint64_t a2 = d % c, b2 = c, c2 = b % a, d2 = a;
        a = a2, b = b2, c = c2, d = d2;
    }
}

inline int compare_coordinate(std::int64_t whole1, std::int64_t part1, std::int64_t d1, std::int64_t whole2,
                              std::int64_t part2, std::int64_t d2)
{
    if (whole1 != whole2)
        return whole1 < whole2 ? -1 : 1;
    if (d1 == d2)
        return sign(part1 - part2);
    return compare_fractions(std::uint64_t(part1), std::uint64_t(d1), std::uint64_t(part2), std::uint64_t(d2));
}

inline bool operator<(const SweepPoint &a, const SweepPoint &b)
{
    if (const int x = compare_coordinate(a.x, a.xr, a.d, b.x, b.xr, b.d); x != 0)
        return x < 0;
    return compare_coordinate(a.y, a.yr, a.d, b.y, b.yr, b.d) < 0;
}

// n = q d + r with 0 <= r < d, for d > 0.
inline void floor_divide(std::int64_t n, std::int64_t d, std::int64_t &q, std::int64_t &r)
{
    q = n / d;
    r = n % d;
    if (r < 0)
        r += d, --q;
}

// Bentley and Ottmann's sweep, reporting every pair of edges with a common point at the first
// such point in (x, y) order: O((n + k) log n) for k pairs. Events go in (x, y) order, so an
// upright edge runs from its lower end, as if the sweep line were turned a little. The status
// holds the edges that the sweep line crosses, ordered just after the current event; at each
// event the edges through it, those that start there among them, meet each other there, and
// are put back in the order of their directions.
class ContactSweep
{
public:
    explicit ContactSweep(const OutlineEdges &edges) : status_(Below{this})
    {
        const std::size_t m = edges.count();
        left_.resize(m);
        right_.resize(m);
        where_.resize(m, status_.end());
        ends_.reserve(2 * m);
        for (std::size_t k = 0; k < m; ++k) {
            const bool forward = lexically_less(edges.from[k], edges.to[k]);
            left_[k] = forward ? edges.from[k] : edges.to[k];
            right_[k] = forward ? edges.to[k] : edges.from[k];
            ends_.push_back({key(left_[k], true), k});
            ends_.push_back({key(right_[k], false), k});
        }
        // At one point the ends come first, then the starts by edge.
        std::sort(ends_.begin(), ends_.end(), [](const End &a, const End &b) {
            return a.key != b.key ? a.key < b.key : a.edge < b.edge;
        });
    }

    // Calls meet(j, k) for every pair of edges with a common point, a pair that overlaps
    // perhaps more than once, until it returns false.
    template <typename Meet>
    void run(Meet meet)
    {
        std::vector<std::size_t> through, starting;
        std::size_t nextEnd = 0;
        while (nextEnd < ends_.size() || !crossings_.empty()) {
            // The next event: a vertex, a crossing, or both at once.
            if (nextEnd < ends_.size() && (crossings_.empty() || !(crossings_.top() < ends_[nextEnd].at())))
                point_ = ends_[nextEnd].at();
            else
                point_ = crossings_.top();
            starting.clear();
            std::size_t ending = none;
            for (; nextEnd < ends_.size() && isAt(ends_[nextEnd].at()); ++nextEnd) {
                if (ends_[nextEnd].starts())
                    starting.push_back(ends_[nextEnd].edge);
                else
                    ending = ends_[nextEnd].edge;
            }
            while (!crossings_.empty() && isAt(crossings_.top()))
                crossings_.pop();

            // The edges through the point lie together in the status: around an edge that ends
            // there, or where the point would go.
            auto first = ending != none ? where_[ending] : status_.lower_bound(probe);
            if (ending != none)
                while (first != status_.begin() && side(*std::prev(first)) == 0)
                    --first;
            auto last = first;
            through.clear();
            while (last != status_.end() && side(*last) == 0)
                through.push_back(*last++);
            through.insert(through.end(), starting.begin(), starting.end());
            for (std::size_t a = 0; a < through.size(); ++a)
                for (std::size_t b = a + 1; b < through.size(); ++b)
                    if (!meet(through[a], through[b]))
                        return;

            const std::size_t belowAll = first == status_.begin() ? none : *std::prev(first);
            const std::size_t aboveAll = last == status_.end() ? none : *last;
            // They go back in between the same two, so that is where the insertions look first.
            const auto between = status_.erase(first, last);
            std::size_t lowest = none, highest = none;
            for (const std::size_t k : through) {
                if (isAt(at(right_[k])))
                    continue;
                where_[k] = status_.insert(between, k);
                if (lowest == none || Below{this}(k, lowest))
                    lowest = k;
                if (highest == none || Below{this}(highest, k))
                    highest = k;
            }
            if (lowest == none) {
                if (belowAll != none && aboveAll != none)
                    schedule(belowAll, aboveAll);
                continue;
            }
            if (belowAll != none)
                schedule(belowAll, lowest);
            if (aboveAll != none)
                schedule(highest, aboveAll);
        }
    }

private:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t probe = none; // the current point in the status's order

    static SweepPoint at(Vertex p) { return {p.x, p.y, 0, 0, 1}; }

    bool isAt(const SweepPoint &p) const { return !(point_ < p) && !(p < point_); }

    // Where the current point lies from edge k's line: 1 above (to the left of left to right),
    // 0 on it, -1 below.
    int side(std::size_t k) const
    {
        const Vertex l = left_[k], r = right_[k];
        const std::int64_t wx = std::int64_t(r.x) - l.x, wy = std::int64_t(r.y) - l.y;
        // Of the whole parts, within the outline's box: below 2^33.
        const std::int64_t whole = wx * (point_.y - l.y) - wy * (point_.x - l.x);
        if (point_.xr == 0 && point_.yr == 0)
            return sign(whole);
        // Of the fractions, times d: below 2^50; whole + part / d has the sign asked for.
        const std::int64_t part = wx * point_.yr - wy * point_.xr;
        std::int64_t q, rest;
        floor_divide(part, point_.d, q, rest);
        const std::int64_t total = whole + q; // then rest / d, within [0, 1)
        return total != 0 ? sign(total) : int(rest > 0);
    }

    // The status's order just after the current point: edges through it by direction (an
    // upright one highest), the others by the side the point lies on. Only orders that involve
    // an edge through the point (or the probe) are ever asked for.
    struct Below {
        const ContactSweep *sweep;
        bool operator()(std::size_t a, std::size_t b) const
        {
            if (a == b)
                return false;
            if (a == probe)
                return sweep->side(b) < 0;
            if (b == probe)
                return sweep->side(a) > 0;
            const int sa = sweep->side(a), sb = sweep->side(b);
            if (sa == 0 && sb == 0) {
                const std::int64_t turn = slopeCross(sweep->left_[a], sweep->right_[a], sweep->left_[b], sweep->right_[b]);
                return turn != 0 ? turn > 0 : a < b;
            }
            // One runs through the point, and the other passes above or below it.
            return sa == 0 ? sb < 0 : sa > 0;
        }
    };

    static std::int64_t slopeCross(Vertex p0, Vertex p1, Vertex q0, Vertex q1)
    {
        return (std::int64_t(p1.x) - p0.x) * (std::int64_t(q1.y) - q0.y) -
               (std::int64_t(p1.y) - p0.y) * (std::int64_t(q1.x) - q0.x);
    }

    // Where two neighbours in the status cross ahead of the sweep, an event. Edges along one
    // line met where the later of them starts.
    void schedule(std::size_t a, std::size_t b)
    {
        const Vertex p0 = left_[a], p1 = right_[a], q0 = left_[b], q1 = right_[b];
        if (segment_contact(p0, p1, q0, q1) == Contact::none)
            return;
        std::int64_t d = slopeCross(p0, p1, q0, q1);
        if (d == 0)
            return;
        std::int64_t t = slopeCross(p0, q0, q0, q1);
        if (d < 0)
            d = -d, t = -t;
        // The point is p0 + (t / d)(p1 - p0) with 0 <= t <= d, and t times a direction is
        // below 2^49.
        SweepPoint q;
        q.d = d;
        floor_divide(t * (std::int64_t(p1.x) - p0.x), d, q.x, q.xr);
        floor_divide(t * (std::int64_t(p1.y) - p0.y), d, q.y, q.yr);
        q.x += p0.x;
        q.y += p0.y;
        if (point_ < q)
            crossings_.push(q);
    }

    struct Later {
        bool operator()(const SweepPoint &a, const SweepPoint &b) const { return b < a; }
    };
    // An edge's end as one number in event order: x, y, then whether the edge starts there.
    static std::uint64_t key(Vertex p, bool starts)
    {
        return std::uint64_t(std::uint16_t(p.x ^ 0x8000)) << 17 | std::uint64_t(std::uint16_t(p.y ^ 0x8000)) << 1 |
               std::uint64_t(starts);
    }
    struct End {
        std::uint64_t key;
        std::size_t edge;

        bool starts() const { return key & 1; }
        SweepPoint at() const
        {
            return {std::int64_t(key >> 17) - 0x8000, std::int64_t((key >> 1) & 0xffff) - 0x8000, 0, 0, 1};
        }
    };

    std::vector<Vertex> left_, right_;
    std::vector<End> ends_; // in event order
    // Where neighbours in the status cross ahead, soonest on top; a point may come twice.
    std::priority_queue<SweepPoint, std::vector<SweepPoint>, Later> crossings_;
    SweepPoint point_;
    std::set<std::size_t, Below> status_;
    std::vector<std::set<std::size_t, Below>::iterator> where_; // each edge's place in the status
};

} // namespace detail

// Whether the outline is a simple polygon: at least three vertices, none repeated, and no two
// edges meeting but neighbours at their shared vertex. A vertex on the straight line between
// its neighbours is allowed. O(n log n): the sweep of find_contacts, stopped at the first clash.
inline bool is_simple(const std::vector<Vertex> &outline)
{
    const std::size_t n = outline.size();
    if (n < 3)
        return false;
    // A vertex repeated further on makes edges that are no neighbours meet, which the sweep
    // finds; one repeated at once makes an edge of no length, which it leaves out.
    for (std::size_t i = 0; i < n; ++i)
        if (outline[i] == outline[(i + 1) % n])
            return false;
    const detail::OutlineEdges edges(outline);
    bool simple = true;
    detail::ContactSweep(edges).run([&](std::size_t j, std::size_t k) {
        simple = edges.problem(j, k) == Contact::none;
        return simple;
    });
    return simple;
}

// Every pair of edges that meet where a simple polygon's edges may not: any common point of
// edges that are not neighbours, and neighbours that fold back over each other. Edges of no
// length (repeated vertices) are left out, so the edges on either side of one are neighbours.
// Exact: integer arithmetic only, the points where edges cross as fractions. One sweep finds
// them all in O((n + k) log n) for k pairs, and stops once more than limit pairs are known:
// those it lists are then the first limit of those, which need not be the first limit pairs.
inline ContactSearch find_contacts(const std::vector<Vertex> &outline, std::size_t limit)
{
    const detail::OutlineEdges edges(outline);
    std::vector<EdgeContact> found;
    std::unordered_set<std::uint64_t> seen;
    bool complete = true;
    detail::ContactSweep(edges).run([&](std::size_t j, std::size_t k) {
        if (!seen.insert(std::uint64_t(std::min(j, k)) << 32 | std::uint64_t(std::max(j, k))).second)
            return true;
        if (const Contact kind = edges.problem(j, k); kind != Contact::none) {
            const std::size_t a = edges.index[j], b = edges.index[k];
            found.push_back({std::min(a, b), std::max(a, b), kind});
        }
        complete = found.size() <= limit;
        return complete;
    });
    std::sort(found.begin(), found.end(), [](const EdgeContact &x, const EdgeContact &y) {
        return x.edge_a != y.edge_a ? x.edge_a < y.edge_a : x.edge_b < y.edge_b;
    });
    ContactSearch search;
    search.found = found.size();
    search.complete = complete;
    if (found.size() > limit)
        found.resize(limit);
    search.contacts = std::move(found);
    return search;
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
            if (segment_contact(v_[i], v_[j], v_[e], v_[f]) != Contact::none)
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

// Triangles of an outline as half-edges: half-edge h of triangle h / 3 runs from corner[h] to
// the corner of the next half-edge of its triangle, counter-clockwise, and twin[h] is the same
// edge in the neighbouring triangle (none along the outline).
struct Triangulation {
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> corner, twin;

    static std::size_t next(std::size_t h) { return h - h % 3 + (h + 1) % 3; }
    static std::size_t prev(std::size_t h) { return h - h % 3 + (h + 2) % 3; }
};

// Ear clipping over the outline, with the reflex corners kept in a grid, so that each ear is
// tested against its neighbourhood only. Only a reflex corner can lie in a triangle that is
// not an ear, except for a straight run of the outline from one end of the triangle's new
// edge, whose first vertex then lies in the triangle; corners that turn straight as ears go
// therefore leave the grid. Vertices counter-clockwise in the arithmetic's sense.
inline Triangulation triangulate(const std::vector<Vertex> &v)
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

    Triangulation out;
    out.corner.reserve(3 * (n - 2));
    out.twin.reserve(3 * (n - 2));
    // The half-edge of a triangle already cut off across the remaining outline's edge from each
    // vertex to the next, so that neighbours are known without a search.
    std::vector<std::size_t> across(n, Triangulation::none);
    const auto cut = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t acrossCa) {
        const std::size_t h = out.corner.size();
        out.corner.insert(out.corner.end(), {a, b, c});
        out.twin.insert(out.twin.end(), {across[a], across[b], acrossCa});
        for (std::size_t k = 0; k < 3; ++k)
            if (out.twin[h + k] != Triangulation::none)
                out.twin[out.twin[h + k]] = h + k;
        return h;
    };
    std::size_t left = n, at = 0, tried = 0;
    while (left > 3) {
        if (isEar(at)) {
            const std::size_t a = prev[at], c = next[at];
            across[a] = cut(a, at, c, Triangulation::none) + 2;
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
            // On to whichever neighbour's ear has the shorter new edge: always onwards grows a
            // fan from a along a smooth wall, always back one from a corner across a comb's
            // teeth, and a long triangle is searched through many cells.
            const auto length = [&](std::size_t p, std::size_t q) {
                const std::int64_t dx = v[p].x - v[q].x, dy = v[p].y - v[q].y;
                return dx * dx + dy * dy;
            };
            at = length(prev[a], c) < length(a, next[c]) ? a : c;
            tried = 0;
        } else {
            at = next[at];
            if (++tried > left)
                return {}; // no ear: not a simple outline
        }
    }
    cut(prev[at], at, next[at], across[next[at]]);
    return out;
}

// Whether d lies strictly inside the circle through a, b and c (counter-clockwise). The
// determinant's terms reach 2^66, past 64 bits, so it is taken in doubles and answers yes only
// where the rounding cannot have changed its sign; a doubtful case answers no, which keeps a
// flip that was not needed from being made and so keeps the flipping finite.
inline bool in_circle(Vertex a, Vertex b, Vertex c, Vertex d)
{
    const double adx = double(a.x) - d.x, ady = double(a.y) - d.y, bdx = double(b.x) - d.x,
                 bdy = double(b.y) - d.y, cdx = double(c.x) - d.x, cdy = double(c.y) - d.y;
    const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    const double bc = bdx * cdy - bdy * cdx, ca = cdx * ady - cdy * adx, ab = adx * bdy - ady * bdx;
    const double det = al * bc + bl * ca + cl * ab;
    const double permanent = al * (std::abs(bdx * cdy) + std::abs(bdy * cdx)) +
                             bl * (std::abs(cdx * ady) + std::abs(cdy * adx)) +
                             cl * (std::abs(adx * bdy) + std::abs(ady * bdx));
    return det > 1e-14 * permanent;
}

// Lawson's flips, which turn any triangulation of the outline into its constrained Delaunay
// triangulation: a diagonal whose quadrilateral holds the far corner inside the circle of the
// near triangle is swapped for the other diagonal. Ear clipping leaves long slivers with a
// reflex corner in the middle of their long side, and such a corner keeps two diagonals in
// the merging where one across the outline would do; Delaunay's triangles are as round as the
// outline lets them be.
inline void flip_to_delaunay(const std::vector<Vertex> &v, Triangulation &triangulation)
{
    constexpr std::size_t none = Triangulation::none;
    std::vector<std::size_t> &tri = triangulation.corner, &twin = triangulation.twin;
    const std::size_t halves = tri.size();
    const auto nextOf = Triangulation::next, prevOf = Triangulation::prev;
    std::vector<std::size_t> pending;
    for (std::size_t h = 0; h < halves; ++h)
        if (twin[h] != none && h < twin[h])
            pending.push_back(h);
    const auto link = [&twin](std::size_t h, std::size_t t) {
        twin[h] = t;
        if (t != none)
            twin[t] = h;
    };
    while (!pending.empty()) {
        const std::size_t h = pending.back();
        pending.pop_back();
        const std::size_t t = twin[h];
        if (t == none)
            continue;
        const std::size_t a = tri[h], b = tri[nextOf(h)], c = tri[prevOf(h)], d = tri[prevOf(t)];
        // The quadrilateral a, d, b, c must be strictly convex for the other diagonal to lie
        // inside it.
        if (!in_circle(v[a], v[b], v[c], v[d]) || cross(v[c], v[a], v[d]) <= 0 || cross(v[d], v[b], v[c]) <= 0)
            continue;
        const std::size_t bc = twin[nextOf(h)], ca = twin[prevOf(h)], ad = twin[nextOf(t)], db = twin[prevOf(t)];
        // (d, c, a) and (c, d, b), the new diagonal in the slots of the old one.
        tri[h] = d, tri[nextOf(h)] = c, tri[prevOf(h)] = a;
        tri[t] = c, tri[nextOf(t)] = d, tri[prevOf(t)] = b;
        link(nextOf(h), ca);
        link(prevOf(h), ad);
        link(nextOf(t), db);
        link(prevOf(t), bc);
        for (const std::size_t k : {nextOf(h), prevOf(h), nextOf(t), prevOf(t)})
            if (twin[k] != none)
                pending.push_back(k);
    }
}

// Hertel and Mehlhorn's merging of a triangulation: a diagonal goes whenever the two pieces
// beside it form a convex piece (of at most maxCorners corners), which leaves at most four times
// the fewest pieces. Each diagonal's two halves in a half-edge list, so each test is O(1).
inline std::vector<std::vector<std::size_t>> merge_triangles(const std::vector<Vertex> &v,
                                                               const Triangulation &triangulation,
                                                               std::size_t maxCorners)
{
    constexpr std::size_t none = Triangulation::none;
    const std::vector<std::size_t> &origin = triangulation.corner, &twin = triangulation.twin;
    const std::size_t halves = origin.size();
    std::vector<std::size_t> nextHalf(halves), prevHalf(halves), face(halves);
    for (std::size_t h = 0; h < halves; ++h) {
        nextHalf[h] = Triangulation::next(h);
        prevHalf[h] = Triangulation::prev(h);
        face[h] = h / 3;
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
    // Diagonals between convex corners first, then those with one reflex end, then those with
    // two: a diagonal that goes early leaves its neighbours' corners wider, and at a reflex
    // corner the one that stays must be one of those that can still split it in two convex
    // corners, which the diagonals from it to convex corners decide better than those between
    // two reflex ones. On a spiral band of 31002 vertices 5967 pieces against 6555.
    const std::size_t n = v.size();
    std::vector<std::uint8_t> reflex(n);
    for (std::size_t a = 0; a < n; ++a)
        reflex[a] = cross(v[(a + n - 1) % n], v[a], v[(a + 1) % n]) < 0;
    const auto reflexEnds = [&](std::size_t h) { return std::size_t(reflex[origin[h]]) + reflex[origin[twin[h]]]; };
    std::vector<bool> gone(halves, false);
    for (std::size_t round = 0; round < 3; ++round) {
        for (std::size_t h = 0; h < halves; ++h) {
            const std::size_t t = twin[h];
            if (t == none || t < h || gone[h] || reflexEnds(h) != round)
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

// Pieces of at most maxCorners corners from convex pieces of any size: caps of maxCorners
// consecutive corners cut off each in turn, which leaves the fewest a convex piece can be
// split into, ceil((k - 2) / (maxCorners - 2)). Merging with the limit in force instead stops
// where the next triangle would not fit, and leaves pieces of four or five corners across a
// round sprite: 77 pieces for a regular polygon of 300 corners, where 50 do, and 4 for every
// 3 teeth of a comb.
inline std::vector<std::vector<std::size_t>> split_to_limit(const std::vector<Vertex> &v,
                                                            std::vector<std::vector<std::size_t>> pieces,
                                                            std::size_t maxCorners)
{
    std::vector<std::vector<std::size_t>> out;
    out.reserve(pieces.size());
    for (auto &piece : pieces) {
        drop_straight_corners(v, piece);
        if (piece.size() <= maxCorners) {
            out.push_back(std::move(piece));
            continue;
        }
        // The caps run on around the piece, each from the corner where the last one ended, so
        // that what is left is the middle of the piece rather than a fan of slivers from one
        // corner.
        std::deque<std::size_t> rest(piece.begin(), piece.end());
        while (rest.size() > maxCorners) {
            out.emplace_back(rest.begin(), rest.begin() + std::ptrdiff_t(maxCorners));
            const std::size_t first = rest.front();
            rest.erase(rest.begin(), rest.begin() + std::ptrdiff_t(maxCorners - 1));
            rest.push_back(first);
        }
        out.emplace_back(rest.begin(), rest.end());
    }
    return out;
}

} // namespace detail

// Outlines up to this many vertices are split into the fewest convex pieces possible; larger
// ones by merging a Delaunay triangulation, which is fast and leaves at most four times as many.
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
    if (exact && ring.size() <= exact_convex_pieces_up_to) {
        pieces = detail::ExactPartition(ring, max_corners).pieces();
    } else {
        detail::Triangulation triangles = detail::triangulate(ring);
        // Under a corner limit the ear clipping's own fans, merged as they are, can fit the
        // limit better than the Delaunay pieces split into caps: a round sprite's outline,
        // convex but for the tiny reflex corners of its rounding, keeps 8012 pieces of 31312
        // vertices that way against 11432. The fewer of the two is kept.
        std::vector<std::vector<std::size_t>> clipped;
        if (max_corners != 0)
            clipped = detail::merge_triangles(ring, triangles, max_corners);
        detail::flip_to_delaunay(ring, triangles);
        pieces = detail::merge_triangles(ring, triangles, 0);
        if (max_corners != 0) {
            pieces = detail::split_to_limit(ring, std::move(pieces), max_corners);
            if (!clipped.empty() && clipped.size() < pieces.size())
                pieces = std::move(clipped);
        }
    }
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
