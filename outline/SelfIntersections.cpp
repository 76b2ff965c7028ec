// SPDX-License-Identifier: MIT
#include "SelfIntersections.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <queue>
#include <set>
#include <unordered_set>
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

__extension__ using Wide = __int128;

// An event point, exactly: (x / d, y / d) with d > 0. Vertices have d = 1; where two edges
// cross, d is their directions' cross product, so x and y stay within 53 bits and products of
// two such numbers within 128.
struct Rational {
    int64_t x = 0, y = 0, d = 1;
};

bool operator<(const Rational &a, const Rational &b)
{
    if (a.d == 1 && b.d == 1)
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    const Wide ax = Wide(a.x) * b.d, bx = Wide(b.x) * a.d;
    if (ax != bx)
        return ax < bx;
    return Wide(a.y) * b.d < Wide(b.y) * a.d;
}

struct Later {
    bool operator()(const Rational &a, const Rational &b) const { return b < a; }
};

// Bentley and Ottmann's sweep, reporting every pair of edges with a common point at the first
// such point in (x, y) order: O((n + k) log n) for k pairs. Events go in (x, y) order, so an
// upright edge runs from its lower end, as if the sweep line were turned a little. The status
// holds the edges that the sweep line crosses, ordered just after the current event; at each
// event the edges through it, those that start there among them, meet each other there, and
// are put back in the order of their directions.
class Sweep
{
public:
    explicit Sweep(const Edges &edges) : status_(Below{this})
    {
        const int m = edges.count();
        left_.resize(size_t(m));
        right_.resize(size_t(m));
        for (int k = 0; k < m; ++k) {
            const bool forward = lexLess(edges.from[k], edges.to[k]);
            left_[k] = forward ? edges.from[k] : edges.to[k];
            right_[k] = forward ? edges.to[k] : edges.from[k];
            ends_.push_back({left_[k], k});
            ends_.push_back({right_[k], -1});
        }
        std::sort(ends_.begin(), ends_.end(), [](const End &a, const End &b) {
            return lexLess(a.at, b.at) || (a.at == b.at && a.edge < b.edge);
        });
    }

    // Calls meet(j, k) for every pair of edges with a common point, a pair that overlaps
    // perhaps more than once, until it returns false.
    template <typename Meet>
    void run(Meet meet)
    {
        std::vector<int> through, starting;
        size_t nextEnd = 0;
        while (nextEnd < ends_.size() || !crossings_.empty()) {
            // The next event: a vertex, a crossing, or both at once.
            if (nextEnd < ends_.size() && (crossings_.empty() || !(crossings_.top() < at(ends_[nextEnd].at))))
                point_ = at(ends_[nextEnd].at);
            else
                point_ = crossings_.top();
            starting.clear();
            for (; nextEnd < ends_.size() && isAt(at(ends_[nextEnd].at)); ++nextEnd)
                if (ends_[nextEnd].edge >= 0)
                    starting.push_back(ends_[nextEnd].edge);
            while (!crossings_.empty() && isAt(crossings_.top()))
                crossings_.pop();

            // The edges through the point lie together in the status.
            auto first = status_.lower_bound(Probe);
            auto last = first;
            through.clear();
            while (last != status_.end() && side(*last) == 0)
                through.push_back(*last++);
            through.insert(through.end(), starting.begin(), starting.end());
            for (size_t a = 0; a < through.size(); ++a)
                for (size_t b = a + 1; b < through.size(); ++b)
                    if (!meet(through[a], through[b]))
                        return;

            const int belowAll = first == status_.begin() ? -1 : *std::prev(first);
            const int aboveAll = last == status_.end() ? -1 : *last;
            status_.erase(first, last);
            bool inserted = false;
            int lowest = -1, highest = -1;
            for (int k : through) {
                if (isEnd(k))
                    continue;
                status_.insert(k);
                if (!inserted || Below{this}(k, lowest))
                    lowest = k;
                if (!inserted || Below{this}(highest, k))
                    highest = k;
                inserted = true;
            }
            if (!inserted) {
                if (belowAll >= 0 && aboveAll >= 0)
                    schedule(belowAll, aboveAll);
                continue;
            }
            if (belowAll >= 0)
                schedule(belowAll, lowest);
            if (aboveAll >= 0)
                schedule(highest, aboveAll);
        }
    }

private:
    static constexpr int Probe = -1; // stands for the current point in the status's order

    static Rational at(Point p) { return {p.x, p.y, 1}; }

    bool isAt(const Rational &p) const { return !(point_ < p) && !(p < point_); }
    bool isEnd(int k) const { return isAt(at(right_[k])); }

    // Where the current point lies from edge k's line: 1 above (to the left of left to right),
    // 0 on it, -1 below.
    int side(int k) const
    {
        const Point l = left_[k], r = right_[k];
        if (point_.d == 1) {
            const int64_t value = int64_t(r.x - l.x) * (point_.y - l.y) - int64_t(r.y - l.y) * (point_.x - l.x);
            return (value > 0) - (value < 0);
        }
        const Wide value = Wide(r.x - l.x) * (point_.y - Wide(l.y) * point_.d)
                           - Wide(r.y - l.y) * (point_.x - Wide(l.x) * point_.d);
        return (value > 0) - (value < 0);
    }

    // The status's order just after the current point: edges through it by direction (an
    // upright one highest), the others by the side the point lies on. Only orders that involve
    // an edge through the point (or the probe) are ever asked for.
    struct Below {
        const Sweep *sweep;
        bool operator()(int a, int b) const
        {
            if (a == b)
                return false;
            if (a == Probe)
                return sweep->side(b) < 0;
            if (b == Probe)
                return sweep->side(a) > 0;
            const int sa = sweep->side(a), sb = sweep->side(b);
            if (sa == 0 && sb == 0) {
                const Point da{sweep->right_[a].x - sweep->left_[a].x, sweep->right_[a].y - sweep->left_[a].y};
                const Point db{sweep->right_[b].x - sweep->left_[b].x, sweep->right_[b].y - sweep->left_[b].y};
                const int64_t turn = int64_t(da.x) * db.y - int64_t(da.y) * db.x;
                return turn != 0 ? turn > 0 : a < b;
            }
            // One runs through the point, and the other passes above or below it.
            return sa == 0 ? sb < 0 : sa > 0;
        }
    };

    // Where two neighbours in the status cross ahead of the sweep, an event. Edges along one
    // line met where the later of them starts.
    void schedule(int a, int b)
    {
        const Point p0 = left_[a], p1 = right_[a], q0 = left_[b], q1 = right_[b];
        if (segmentContact(p0, p1, q0, q1) == Contact::None)
            return;
        int64_t d = int64_t(p1.x - p0.x) * (q1.y - q0.y) - int64_t(p1.y - p0.y) * (q1.x - q0.x);
        if (d == 0)
            return;
        int64_t t = int64_t(q0.x - p0.x) * (q1.y - q0.y) - int64_t(q0.y - p0.y) * (q1.x - q0.x);
        if (d < 0) {
            d = -d;
            t = -t;
        }
        const Rational q{p0.x * d + t * (p1.x - p0.x), p0.y * d + t * (p1.y - p0.y), d};
        if (point_ < q)
            crossings_.push(q);
    }

    std::vector<Point> left_, right_;
    struct End {
        Point at;
        int edge; // the edge that starts there, or -1 where one ends
    };
    std::vector<End> ends_; // in event order
    // Where neighbours in the status cross ahead, soonest on top; a point may come twice.
    std::priority_queue<Rational, std::vector<Rational>, Later> crossings_;
    Rational point_;
    std::set<int, Below> status_;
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
    std::vector<EdgeContact> found;
    std::unordered_set<uint64_t> seen;
    bool complete = true;
    Sweep(edges).run([&](int j, int k) {
        if (!seen.insert(uint64_t(std::min(j, k)) << 32 | uint64_t(std::max(j, k))).second)
            return true;
        if (const Contact kind = edges.problem(j, k); kind != Contact::None)
            addContact(found, edges, j, k, kind);
        complete = found.size() <= limit;
        return complete;
    });
    return finish(std::move(found), limit, complete);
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
