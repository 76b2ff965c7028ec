// SPDX-License-Identifier: MIT
#include "SelfIntersections.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

namespace {

using Point = OutlinePoint;

// Twice the signed area of the triangle: positive when c lies to the left of a -> b (with Y
// up). Coordinates are 16-bit, so the products fit in 64 bits with room to spare.
int64_t orient(Point a, Point b, Point c)
{
    return int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
}

int sign(int64_t v)
{
    return (v > 0) - (v < 0);
}

bool lexLess(Point a, Point b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// p is known to lie on the line through a and b.
bool withinBox(Point a, Point b, Point p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
           && p.y <= std::max(a.y, b.y);
}

// The edges of some length, in outline order, each with its original index.
struct Edges {
    std::vector<Point> from, to;
    std::vector<int> index;

    explicit Edges(const std::vector<Point> &vertices)
    {
        const size_t n = vertices.size();
        for (size_t i = 0; i < n; ++i) {
            const Point a = vertices[i], b = vertices[(i + 1) % n];
            if (a == b)
                continue;
            from.push_back(a);
            to.push_back(b);
            index.push_back(int(i));
        }
    }
    int count() const { return int(index.size()); }

    bool neighbours(int j, int k) const
    {
        const int m = count();
        return (j + 1) % m == k || (k + 1) % m == j;
    }

    // Whether edges j and k meet where they may not.
    Contact problem(int j, int k) const
    {
        if (!neighbours(j, k))
            return segmentContact(from[j], to[j], from[k], to[k]);
        // Neighbours share a vertex; they fold back when the third point lies on the shared
        // line on the same side of that vertex. (Two edges are neighbours on both sides.)
        for (auto [first, second] : {std::pair{j, k}, std::pair{k, j}}) {
            if ((first + 1) % count() != second)
                continue;
            const Point p = from[first], q = to[first], r = to[second];
            if (orient(p, q, r) == 0 && int64_t(p.x - q.x) * (r.x - q.x) + int64_t(p.y - q.y) * (r.y - q.y) > 0)
                return Contact::Overlap;
        }
        return Contact::None;
    }
};

// Shamos and Hoey's sweep: reports one pair of the active edges that meet where they may not,
// if there is any. Events go in (x, y) order, a start before an end at the same point, so
// edges that only touch end to end still meet in the status.
class Sweep
{
public:
    explicit Sweep(const Edges &edges) : edges_(edges)
    {
        const int m = edges.count();
        left_.resize(m);
        right_.resize(m);
        for (int k = 0; k < m; ++k) {
            const bool forward = lexLess(edges.from[k], edges.to[k]);
            left_[k] = forward ? edges.from[k] : edges.to[k];
            right_[k] = forward ? edges.to[k] : edges.from[k];
        }
    }

    std::optional<std::pair<int, int>> findOne(const std::vector<char> &active)
    {
        struct Event {
            Point at;
            bool end;
            int edge;
        };
        std::vector<Event> events;
        for (int k = 0; k < edges_.count(); ++k) {
            if (!active[k])
                continue;
            events.push_back({left_[k], false, k});
            events.push_back({right_[k], true, k});
        }
        std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
            if (a.at.x != b.at.x)
                return a.at.x < b.at.x;
            if (a.at.y != b.at.y)
                return a.at.y < b.at.y;
            if (a.end != b.end)
                return !a.end;
            return a.edge < b.edge;
        });

        const auto below = [this](int a, int b) { return compare(a, b) < 0; };
        std::set<int, decltype(below)> status(below);
        std::vector<decltype(status)::iterator> place(edges_.count());
        const auto test = [this](int a, int b) -> std::optional<std::pair<int, int>> {
            if (edges_.problem(a, b) != Contact::None)
                return std::pair{a, b};
            return std::nullopt;
        };
        for (const Event &event : events) {
            if (!event.end) {
                const auto it = status.insert(event.edge).first;
                place[event.edge] = it;
                if (it != status.begin())
                    if (auto found = test(*std::prev(it), *it))
                        return found;
                if (std::next(it) != status.end())
                    if (auto found = test(*it, *std::next(it)))
                        return found;
            } else {
                const auto it = place[event.edge];
                const auto after = std::next(it);
                if (it != status.begin() && after != status.end())
                    if (auto found = test(*std::prev(it), *after))
                        return found;
                status.erase(it);
            }
        }
        return std::nullopt;
    }

private:
    // The order of two edges across the sweep, judged where the later of them starts: no pair
    // in the status has met yet, so it is the same all along their common stretch. Ties, only
    // possible for edges that meet, go by the direction the later one leaves in, then by index.
    int compare(int a, int b) const
    {
        if (a == b)
            return 0;
        if (lexLess(left_[b], left_[a]))
            return -compare(b, a);
        const Point al = left_[a], ar = right_[a];
        int side = sign(orient(al, ar, left_[b]));
        if (side == 0)
            side = sign(orient(al, ar, right_[b]));
        if (side != 0)
            return -side;
        return a < b ? -1 : 1;
    }

    const Edges &edges_;
    std::vector<Point> left_, right_;
};

void addContact(std::vector<EdgeContact> &found, const Edges &edges, int j, int k, Contact kind)
{
    int a = edges.index[j], b = edges.index[k];
    if (a > b)
        std::swap(a, b);
    found.push_back({a, b, kind});
}

ContactSearch finish(std::vector<EdgeContact> found, size_t limit, bool complete)
{
    std::sort(found.begin(), found.end(), [](const EdgeContact &x, const EdgeContact &y) {
        return std::pair{x.edgeA, x.edgeB} < std::pair{y.edgeA, y.edgeB};
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    ContactSearch search;
    search.found = found.size();
    search.complete = complete;
    if (found.size() > limit)
        found.resize(limit);
    search.contacts = std::move(found);
    return search;
}

} // namespace

Contact segmentContact(Point a0, Point a1, Point b0, Point b1)
{
    const int o1 = sign(orient(a0, a1, b0)), o2 = sign(orient(a0, a1, b1));
    const int o3 = sign(orient(b0, b1, a0)), o4 = sign(orient(b0, b1, a1));
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return Contact::Cross;
    if (o1 == 0 && o2 == 0 && o3 == 0 && o4 == 0) {
        // On one line: compare their stretches along it, by Y only when the line is upright.
        const bool upright = a0.x == a1.x && a1.x == b0.x && b0.x == b1.x;
        const auto along = [upright](Point p) { return upright ? p.y : p.x; };
        const int32_t start = std::max(std::min(along(a0), along(a1)), std::min(along(b0), along(b1)));
        const int32_t end = std::min(std::max(along(a0), along(a1)), std::max(along(b0), along(b1)));
        if (start < end)
            return Contact::Overlap;
        return start == end ? Contact::Touch : Contact::None;
    }
    if ((o1 == 0 && withinBox(a0, a1, b0)) || (o2 == 0 && withinBox(a0, a1, b1))
        || (o3 == 0 && withinBox(b0, b1, a0)) || (o4 == 0 && withinBox(b0, b1, a1)))
        return Contact::Touch;
    return Contact::None;
}

ContactSearch findSelfIntersections(const std::vector<OutlinePoint> &vertices, size_t limit)
{
    const Edges edges(vertices);
    const int m = edges.count();
    Sweep sweep(edges);
    std::vector<char> active(size_t(m), 1);
    std::vector<EdgeContact> found;
    for (;;) {
        const auto pair = sweep.findOne(active);
        if (!pair)
            return finish(std::move(found), limit, true);
        for (int j : {pair->first, pair->second}) {
            for (int k = 0; k < m; ++k) {
                if (k == j || !active[k])
                    continue;
                if (const Contact kind = edges.problem(j, k); kind != Contact::None)
                    addContact(found, edges, j, k, kind);
            }
            active[j] = 0;
        }
        if (found.size() > limit)
            return finish(std::move(found), limit, false);
    }
}

ContactSearch findSelfIntersectionsByPairs(const std::vector<OutlinePoint> &vertices, size_t limit)
{
    const Edges edges(vertices);
    const int m = edges.count();
    std::vector<EdgeContact> found;
    for (int j = 0; j < m; ++j)
        for (int k = j + 1; k < m; ++k)
            if (const Contact kind = edges.problem(j, k); kind != Contact::None) {
                addContact(found, edges, j, k, kind);
                if (found.size() > limit)
                    return finish(std::move(found), limit, false);
            }
    return finish(std::move(found), limit, true);
}
