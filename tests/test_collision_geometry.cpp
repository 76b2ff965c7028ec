// SPDX-License-Identifier: MIT
// The reader's geometry: area and winding, the simple-polygon test against a check of every
// pair of edges, and convex pieces that must cover the outline exactly.
#include "support/Polygons.h"

#include <quorvane/collision_geometry.hpp>

#include <QTest>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

using quorvane::Vertex;
using polygons::Outline;

// Tests polygon functions on fixed, generated and random outlines: area, winding, the simplicity
// test and the split into convex pieces. Slow reference checks in the unnamed namespace give the
// answers to compare with: a test of each pair of edges, a search over diagonals for the smallest
// split, and a check that pieces cover an outline without overlap. Pieces are lists of indices
// into their outline, and the sign of a cross product or doubled area tells the turning direction,
// so an outline's own sign has to be applied before its corners are judged.
Q_DECLARE_METATYPE(Outline)

namespace {

// Takes int coordinates and narrows them to 16 bits, so the values must lie between -32768 and
// 32767. The last vertex joins back to the first without being repeated.
Outline outline(std::initializer_list<std::pair<int, int>> points)
{
    Outline o;
    for (const auto &[x, y] : points)
        o.push_back(Vertex{std::int16_t(x), std::int16_t(y)});
    return o;
}

// Every pair of edges, and every pair of vertices.
bool simpleByEveryPair(const Outline &o)
{
    const std::size_t n = o.size();
    if (n < 3)
        return false;
    // Each unordered pair is looked at once, so the cost grows with the square of the vertex
    // count. Two equal vertices make the outline not simple even when no edges cross.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (o[i] == o[j] || quorvane::detail::edges_clash(o, i, j))
                return false;
    return true;
}

// Turns the indices back into vertices and keeps the sign, which follows the order of the indices.
// The doubled area is an integer, so the sums over pieces can be compared exactly.
std::int64_t twiceArea(const Outline &o, const std::vector<std::size_t> &piece)
{
    Outline corners;
    for (const std::size_t k : piece)
        corners.push_back(o[k]);
    return quorvane::twice_signed_area(corners);
}

// Whether two convex pieces, both counter-clockwise in the arithmetic's sense, share no
// interior point: some edge of one has the whole other on its outer side or on its line.
bool interiorsApart(const Outline &o, const std::vector<std::size_t> &a, const std::vector<std::size_t> &b)
{
    // An edge of p separates when no corner of q lies strictly on its inner side. A result of 0
    // means on the line and is allowed, so pieces that share an edge or a corner count as apart.
    const auto separates = [&o](const std::vector<std::size_t> &p, const std::vector<std::size_t> &q) {
        for (std::size_t k = 0; k < p.size(); ++k) {
            const Vertex u = o[p[k]], w = o[p[(k + 1) % p.size()]];
            bool allOutside = true;
            for (const std::size_t m : q)
                if (quorvane::detail::cross(u, w, o[m]) > 0)
                    allOutside = false;
            if (allOutside)
                return true;
        }
        return false;
    };
    // Both directions are needed because the separating edge may belong to just one of the two, as
    // when the tip of a triangle points at the side of a square.
    return separates(a, b) || separates(b, a);
}

// What every set of pieces must be: convex corners of the outline, covering its area without
// overlap, each within the corner limit. Returns the first fault, or an empty string.
QString coverFault(const Outline &o, const std::vector<std::vector<std::size_t>> &pieces, std::size_t maxCorners)
{
    const std::int64_t whole = quorvane::twice_signed_area(o);
    // An outline given in the opposite direction has pieces whose turns are negative as well.
    // Multiplying a turn by this sign makes a convex corner positive in both cases.
    const int sense = whole > 0 ? 1 : -1;
    std::int64_t sum = 0;
    std::vector<std::vector<std::size_t>> ccw;
    for (const auto &piece : pieces) {
        // A limit of 0 means no limit, so the upper bound is tested only when one is set.
        if (piece.size() < 3 || (maxCorners && piece.size() > maxCorners))
            return QStringLiteral("a piece of %1 corners").arg(piece.size());
        for (std::size_t k = 0; k < piece.size(); ++k) {
            if (piece[k] >= o.size())
                return QStringLiteral("a corner that is no vertex");
            // The modulo closes the ring: in a piece of four corners, k = 3 looks at corners 3, 0
            // and 1.
            const std::int64_t turn = quorvane::detail::cross(o[piece[k]], o[piece[(k + 1) % piece.size()]],
                                                              o[piece[(k + 2) % piece.size()]]);
            // A turn of 0 is refused too, so a piece may not list a vertex in the middle of a
            // straight side.
            if (turn * sense <= 0)
                return QStringLiteral("a piece that is not strictly convex");
        }
        sum += twiceArea(o, piece);
        // The overlap test expects pieces with positive turns, so a copy is reversed for an
        // outline of negative area; the signed sum above uses the order as returned.
        ccw.push_back(piece);
        if (sense < 0)
            std::reverse(ccw.back().begin(), ccw.back().end());
    }
    if (sum != whole)
        return QStringLiteral("the pieces' area %1 against the outline's %2").arg(sum).arg(whole);
    // Equal area could still hide an overlap balanced by a gap, so the pieces are compared in
    // pairs as well.
    for (std::size_t a = 0; a < ccw.size(); ++a)
        for (std::size_t b = a + 1; b < ccw.size(); ++b)
            if (!interiorsApart(o, ccw[a], ccw[b]))
                return QStringLiteral("pieces %1 and %2 overlap").arg(a).arg(b);
    return {};
}

// The fewest convex pieces by trying every diagonal: a polygon is one piece if convex (and
// small enough), else the best split along any diagonal. Slow, and independent of the
// library's own partition.
class FewestPieces
{
public:
    // The outline is held by reference and must outlive this object. A maxCorners of 0 lifts the
    // limit.
    FewestPieces(const Outline &o, std::size_t maxCorners) : o_(o), max_(maxCorners) {}

    // Solves a polygon by solving the two halves of each possible split and keeping the smallest
    // sum. The polygon must be simple and have positive area, since negative turns are read as
    // reflex corners; the diagonal test ensures the same for both halves before they are passed
    // back in.
    int of(const std::vector<std::size_t> &p)
    {
        // The same sub-polygon is reached through many orders of cutting. The key is the exact
        // index list, so the same ring started at another vertex is solved again, which costs time
        // but does not change the answer.
        if (const auto known = memo_.find(p); known != memo_.end())
            return known->second;
        // Stands for no split found. The minimum below keeps each result at or under this value,
        // so adding two of them stays far inside an int.
        int best = 1 << 20;
        // A convex polygon with too many corners is not a single piece and goes on to be split
        // like a concave one.
        if (convex(p) && (max_ == 0 || corners(p) <= max_))
            best = 1;
        else
            for (std::size_t i = 0; i < p.size(); ++i)
                for (std::size_t j = i + 2; j < p.size(); ++j) {
                    // The first and last vertices are neighbours on the ring, so joining them
                    // would be an existing edge and no diagonal. The inner loop's start at i + 2
                    // rules out the other neighbours.
                    if (i == 0 && j == p.size() - 1)
                        continue;
                    if (!diagonal(p, i, j))
                        continue;
                    // Both halves keep both ends of the chord and the direction of turning.
                    // Cutting a hexagon from 1 to 4 gives 1, 2, 3, 4 on the left and 4, 5, 0, 1 on
                    // the right.
                    std::vector<std::size_t> left(p.begin() + std::ptrdiff_t(i), p.begin() + std::ptrdiff_t(j) + 1);
                    std::vector<std::size_t> right(p.begin() + std::ptrdiff_t(j), p.end());
                    right.insert(right.end(), p.begin(), p.begin() + std::ptrdiff_t(i) + 1);
                    best = std::min(best, of(left) + of(right));
                }
        memo_[p] = best;
        return best;
    }

private:
    Outline at(const std::vector<std::size_t> &p) const
    {
        Outline v;
        for (const std::size_t k : p)
            v.push_back(o_[k]);
        return v;
    }

    // Looks for a negative turn and lets straight corners pass, because cutting can leave a vertex
    // in the middle of a side. Turns alone prove convexity here because the polygon is already
    // known to be simple.
    bool convex(const std::vector<std::size_t> &p) const
    {
        for (std::size_t k = 0; k < p.size(); ++k)
            if (quorvane::detail::cross(o_[p[k]], o_[p[(k + 1) % p.size()]], o_[p[(k + 2) % p.size()]]) < 0)
                return false;
        return true;
    }

    // Counts the vertices where the direction changes. A square with one extra vertex on a side
    // has five vertices but four corners, and so fits a limit of four.
    std::size_t corners(const std::vector<std::size_t> &p) const
    {
        std::size_t c = 0;
        for (std::size_t k = 0; k < p.size(); ++k)
            c += quorvane::detail::cross(o_[p[k]], o_[p[(k + 1) % p.size()]], o_[p[(k + 2) % p.size()]]) != 0;
        return c;
    }

    // The chord i-j splits p into two simple polygons of positive area.
    bool diagonal(const std::vector<std::size_t> &p, std::size_t i, std::size_t j) const
    {
        std::vector<std::size_t> left(p.begin() + std::ptrdiff_t(i), p.begin() + std::ptrdiff_t(j) + 1);
        std::vector<std::size_t> right(p.begin() + std::ptrdiff_t(j), p.end());
        right.insert(right.end(), p.begin(), p.begin() + std::ptrdiff_t(i) + 1);
        const Outline l = at(left), r = at(right);
        // The simplicity test refuses a chord that crosses or touches another edge. A chord that
        // runs outside the polygon gives one half the opposite direction, which the area test
        // refuses.
        return simpleByEveryPair(l) && simpleByEveryPair(r) && quorvane::twice_signed_area(l) > 0 &&
               quorvane::twice_signed_area(r) > 0;
    }

    // These two stay fixed for the object's lifetime, because the remembered counts hold for one
    // outline and one limit.
    const Outline &o_;
    const std::size_t max_;
    std::map<std::vector<std::size_t>, int> memo_;
};

// n points on a circle of radius 8000, rounded to the pixel.
Outline circle(int n)
{
    // The coordinates run from 0 to 16000, well inside 16 bits. Rounding shifts points slightly
    // off the circle, so with many points some corners may turn the wrong way.
    Outline o;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n;
        o.push_back(Vertex{std::int16_t(8000 + std::lround(8000 * std::cos(angle))),
                           std::int16_t(8000 + std::lround(8000 * std::sin(angle)))});
    }
    return o;
}

// The outline counter-clockwise in the arithmetic's sense, without straight corners, as the
// reference takes it.
std::vector<std::size_t> cornersOf(const Outline &o)
{
    std::vector<std::size_t> p;
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: at k = 0
    // the previous vertex is n - 1.
    const std::size_t n = o.size();
    for (std::size_t k = 0; k < n; ++k)
        if (quorvane::detail::cross(o[(k + n - 1) % n], o[k], o[(k + 1) % n]) != 0)
            p.push_back(k);
    // The search needs positive turns, so the index list is reversed for an outline of negative
    // area; the vertices themselves stay where they are.
    if (quorvane::twice_signed_area(o) < 0)
        std::reverse(p.begin(), p.end());
    return p;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The pairing
// goes by name, so a data slot may stand well away from its test, and renaming one means renaming
// both.
class TestCollisionGeometry : public QObject
{
    Q_OBJECT

private slots:
    void areaAndWinding_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<qint64>("twiceArea");
        QTest::addColumn<int>("winding");
        const int cw = int(quorvane::Winding::clockwise), ccw = int(quorvane::Winding::counterclockwise),
                  none = int(quorvane::Winding::none);
        // Y grows downwards: right along the top, then down, is clockwise on the picture.
        QTest::newRow("square, clockwise on the picture") << outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}) << qint64(200) << cw;
        // The same square walked the other way: the size stays 200 and the sign flips.
        QTest::newRow("square, counter-clockwise") << outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}) << qint64(-200) << ccw;
        QTest::newRow("one vertex") << outline({{5, 5}}) << qint64(0) << none;
        QTest::newRow("a straight line") << outline({{0, 0}, {5, 5}, {9, 9}}) << qint64(0) << none;
        // The doubled area is 2 * 65535 * 65535 = 8589672450, more than 32 bits hold. The leading
        // qint64 makes the expected value's own multiplication 64-bit.
        QTest::newRow("the 16-bit extremes") << outline({{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}})
                                             << qint64(2) * 65535 * 65535 << cw;
    }
    void areaAndWinding()
    {
        QFETCH(Outline, outline);
        QFETCH(qint64, twiceArea);
        QFETCH(int, winding);
        QCOMPARE(qint64(quorvane::twice_signed_area(outline)), twiceArea);
        // Halving is exact, because doubled areas of this size fit a double without rounding.
        QCOMPARE(quorvane::signed_area(outline), double(twiceArea) / 2);
        QCOMPARE(int(quorvane::winding(outline)), winding);
    }

    void isSimple_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<bool>("simple");
        QTest::newRow("triangle") << outline({{0, 0}, {10, 0}, {0, 10}}) << true;
        QTest::newRow("a straight corner") << outline({{0, 0}, {5, 0}, {10, 0}, {0, 10}}) << true;
        QTest::newRow("two vertices") << outline({{0, 0}, {10, 0}}) << false;
        QTest::newRow("bow tie") << outline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}) << false;
        // The vertex (5, 0) lies inside the first edge, from (0, 0) to (10, 0): touching is enough
        // to fail, without any crossing.
        QTest::newRow("a vertex on another edge") << outline({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}) << false;
        QTest::newRow("a repeated vertex") << outline({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}) << false;
        QTest::newRow("a spike folding back") << outline({{0, 0}, {10, 0}, {20, 0}, {10, 0}, {0, 10}}) << false;
        QTest::newRow("edges overlapping on a line") << outline({{0, 0}, {10, 0}, {10, 5}, {3, 0}, {0, 10}}) << false;
        // The vertex (0, 5) lies on the edge from (0, 0) to (0, 10). Vertical edges give a sweep
        // along x no width to work with, so they get a row of their own.
        QTest::newRow("vertical edges touching") << outline({{0, 0}, {0, 10}, {5, 10}, {5, 5}, {0, 5}, {-5, 5}, {-5, 0}}) << false;
        QTest::newRow("all on one line") << outline({{0, 0}, {5, 0}, {10, 0}}) << false;
        QTest::newRow("across the whole range") << outline({{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}}) << true;
        QTest::newRow("bow tie across the whole range") << outline({{-32768, -32768}, {32767, 32767}, {32767, -32768}, {-32768, 32767}}) << false;
        // The long edges follow y = x and y = x - 1 over the whole range, so a small error in the
        // arithmetic would make them meet.
        QTest::newRow("a sliver across the whole range")
            << outline({{-32768, -32768}, {32767, 32767}, {32767, 32766}, {-32767, -32768}}) << true;
        QTest::newRow("comb") << polygons::comb(6) << true;
        QTest::newRow("spiral") << polygons::spiral(5, 64, 3) << true;
        QTest::newRow("star") << polygons::star(7, 100, 40) << true;
    }
    void isSimple()
    {
        QFETCH(Outline, outline);
        QFETCH(bool, simple);
        // The reference is held to the hand-written answer first, since the random comparison
        // relies on it.
        QCOMPARE(simpleByEveryPair(outline), simple);
        QCOMPARE(quorvane::is_simple(outline), simple);
    }

    // On a small grid random outlines touch, overlap and repeat in every way a sweep can trip on.
    void isSimpleAgreesWithEveryPair_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("vertices");
        QTest::newRow("4x4 grid, 3 to 6 vertices") << 4 << 6;
        QTest::newRow("6x6 grid, up to 9") << 6 << 9;
        QTest::newRow("30x30 grid, up to 12") << 30 << 12;
    }
    void isSimpleAgreesWithEveryPair()
    {
        QFETCH(int, side);
        QFETCH(int, vertices);
        // A fixed seed gives the same outlines on each run, so a failure can be repeated.
        std::mt19937 random(7);
        int simple = 0;
        for (int round = 0; round < 20000; ++round) {
            // Odd rounds take arbitrary outlines and even rounds ask for simple ones, so both
            // answers get exercised. The remainder sets the size: with 6 vertices it runs from 0
            // to 3, giving 3 to 6.
            const Outline o = round % 2 ? polygons::randomAny(random, 3 + round % (vertices - 2), side)
                                        : polygons::randomSimple(random, 3 + round % (vertices - 2), side);
            const bool expected = simpleByEveryPair(o);
            simple += expected;
            if (quorvane::is_simple(o) != expected) {
                QString points;
                for (const Vertex v : o)
                    points += QStringLiteral("(%1, %2) ").arg(v.x).arg(v.y);
                QFAIL(qPrintable(QStringLiteral("%1 for %2").arg(expected ? "simple" : "not simple", points)));
            }
        }
        // Agreement would mean little if nearly all the outlines were not simple, so more than a
        // tenth of the 20000 must be.
        QVERIFY2(simple > 2000, "too few simple outlines to tell");
    }

    void piecesCoverTheOutline_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<int>("maxCorners");
        // One generator serves all the rows in turn, so the random rows differ between limits, and
        // adding or moving a random row changes the outlines after it.
        std::mt19937 random(11);
        for (const int maxCorners : {0, 3, 8}) {
            const QByteArray limit = maxCorners ? QByteArray::number(maxCorners) : QByteArray("no");
            QTest::addRow("comb, %s limit", limit.data()) << polygons::comb(12) << maxCorners;
            QTest::addRow("spiral, %s limit", limit.data()) << polygons::spiral(3, 40, 4) << maxCorners;
            QTest::addRow("serpentine, %s limit", limit.data()) << polygons::serpentine(3, 150, 12, 5) << maxCorners;
            QTest::addRow("star, %s limit", limit.data()) << polygons::star(9, 120, 50) << maxCorners;
            // Reversing the star covers the other winding, where the pieces' turns and areas
            // change sign.
            QTest::addRow("star reversed, %s limit", limit.data()) << [] {
                Outline o = polygons::star(5, 80, 30);
                std::reverse(o.begin(), o.end());
                return o;
            }() << maxCorners;
            for (int k = 0; k < 12; ++k) {
                QTest::addRow("random %d, %s limit", k, limit.data()) << polygons::randomSimple(random, 8 + 3 * k, 60)
                                                                      << maxCorners;
                QTest::addRow("random star %d, %s limit", k, limit.data())
                    << polygons::randomStarShaped(random, 10 + 10 * k, 100) << maxCorners;
            }
        }
    }
    void piecesCoverTheOutline()
    {
        QFETCH(Outline, outline);
        QFETCH(int, maxCorners);
        QVERIFY(quorvane::is_simple(outline));
        // The cover rules are the same for both settings; the prefix in the message tells which
        // one broke them.
        for (const bool exact : {true, false}) {
            const auto pieces = quorvane::convex_pieces(outline, std::size_t(maxCorners), exact);
            QVERIFY(!pieces.empty());
            const QString fault = coverFault(outline, pieces, std::size_t(maxCorners));
            QVERIFY2(fault.isEmpty(), qPrintable((exact ? "exact: " : "merged: ") + fault));
        }
    }

    void fewestPiecesForSmallOutlines()
    {
        std::mt19937 random(5);
        int compared = 0;
        for (int round = 0; round < 300; ++round) {
            // Between 5 and 10 vertices are asked for, since the reference tries each diagonal at
            // each level and soon becomes too slow.
            const Outline o = polygons::randomSimple(random, 5 + round % 6, 12);
            // The reference assumes a simple outline, so others are left out, and the count below
            // guards against leaving out too many.
            if (!quorvane::is_simple(o))
                continue;
            for (const std::size_t maxCorners : {std::size_t(0), std::size_t(3), std::size_t(4)}) {
                FewestPieces reference(o, maxCorners);
                // The library gets the outline as it is, while the reference gets it with straight
                // corners removed and its direction made positive.
                const int fewest = reference.of(cornersOf(o));
                QCOMPARE(int(quorvane::convex_pieces(o, maxCorners).size()), fewest);
                ++compared;
            }
        }
        // The 300 outlines with three limits each allow at most 900 comparisons; more than 500
        // means at least 167 outlines were used.
        QVERIFY(compared > 500);
    }

    void notSimpleHasNoPieces()
    {
        // Anything that is not a simple polygon must give an empty list: first a bow tie, then too
        // few vertices.
        QVERIFY(quorvane::convex_pieces(outline({{0, 0}, {10, 10}, {10, 0}, {0, 10}})).empty());
        QVERIFY(quorvane::convex_pieces(outline({{0, 0}, {10, 0}})).empty());
    }

    void largeOutlines_data()
    {
        QTest::addColumn<Outline>("outline");
        std::mt19937 random(3);
        QTest::newRow("comb of 8192 teeth") << polygons::comb(8192, 2, 40);
        QTest::newRow("spiral of 32000 vertices") << polygons::spiral(25, 640, 8);
        QTest::newRow("serpentine of 32768 vertices") << polygons::serpentine(512, 16383, 40, 12);
        QTest::newRow("star-shaped, 32768 vertices") << polygons::randomStarShaped(random, 32768, 16000);
    }
    // Past the exact partition's size: still an exact cover, checked by area and convexity
    // (every pair would be too slow here).
    void largeOutlines()
    {
        QFETCH(Outline, outline);
        QVERIFY(outline.size() > 1000 && outline.size() <= 32768);
        QVERIFY(quorvane::is_simple(outline));
        const auto pieces = quorvane::convex_pieces(outline, 8);
        std::int64_t sum = 0;
        // The sign lets the strict convexity check below work for either winding.
        const std::int64_t sense = quorvane::twice_signed_area(outline) > 0 ? 1 : -1;
        for (const auto &piece : pieces) {
            QVERIFY(piece.size() >= 3 && piece.size() <= 8);
            for (std::size_t k = 0; k < piece.size(); ++k)
                QVERIFY(quorvane::detail::cross(outline[piece[k]], outline[piece[(k + 1) % piece.size()]],
                                                outline[piece[(k + 2) % piece.size()]]) * sense > 0);
            sum += twiceArea(outline, piece);
        }
        QCOMPARE(sum, quorvane::twice_signed_area(outline));
    }

    void bandsTakeAPieceForEachReflexCorner_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<int>("maxCorners");
        // The same bound is demanded with and without the limit, so in these bands a limit of
        // eight may not cost extra pieces.
        for (const int maxCorners : {0, 8}) {
            const QByteArray limit = maxCorners ? QByteArray::number(maxCorners) : QByteArray("no");
            QTest::addRow("spiral of 242 vertices, %s limit", limit.data()) << polygons::spiral(3, 40, 4) << maxCorners;
            QTest::addRow("spiral of 2210 vertices, %s limit", limit.data()) << polygons::spiral(4, 300, 8) << maxCorners;
            QTest::addRow("serpentine of 2400 vertices, %s limit", limit.data())
                << polygons::serpentine(37, 1199, 40, 12) << maxCorners;
        }
    }
    void cornerLimitKeepsPiecesFew_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<int>("most");
        // Each tooth and its share of the base fit one piece of eight corners, with one piece
        // over; merging with the limit in force stopped short and left 4 pieces for 3 teeth.
        QTest::newRow("comb of 200 teeth") << polygons::comb(200, 2, 40) << 201;
        // A regular polygon of 300 corners: caps of eight corners, (300 - 2) / 6 of them.
        QTest::newRow("circle of 300 vertices") << circle(300) << 50;
        // Rounded to the pixel, 600 samples leave 16 tiny reflex corners: the ear clipping's
        // fans merged under the limit fit it better there than the caps (99 pieces).
        QTest::newRow("circle of 600 vertices") << circle(600) << 93;
    }
    void cornerLimitKeepsPiecesFew()
    {
        QFETCH(Outline, outline);
        QFETCH(int, most);
        const auto pieces = quorvane::convex_pieces(outline, 8);
        QVERIFY(!pieces.empty());
        // A low count is worth nothing unless the pieces still cover the outline, so that is
        // checked before the count.
        QVERIFY2(coverFault(outline, pieces, 8).isEmpty(), qPrintable(coverFault(outline, pieces, 8)));
        QVERIFY2(int(pieces.size()) <= most, qPrintable(QString::number(pieces.size())));
    }

    // Along a band, one diagonal across from each reflex corner of its walls leaves convex
    // pieces, and no more than those; merging ear clipping's slivers kept two at many of them.
    void bandsTakeAPieceForEachReflexCorner()
    {
        QFETCH(Outline, outline);
        QFETCH(int, maxCorners);
        const std::size_t n = outline.size();
        const std::int64_t sense = quorvane::twice_signed_area(outline) > 0 ? 1 : -1;
        // Counts corners that turn against the outline's own direction; straight ones give 0 and
        // are not counted.
        std::size_t reflex = 0;
        for (std::size_t k = 0; k < n; ++k)
            reflex += quorvane::detail::cross(outline[(k + n - 1) % n], outline[k], outline[(k + 1) % n]) * sense < 0;
        const auto pieces = quorvane::convex_pieces(outline, std::size_t(maxCorners));
        // Each diagonal adds one piece, so one diagonal for each reflex corner gives at most their
        // number plus one: an L shape has one reflex corner and needs two pieces.
        QVERIFY2(pieces.size() <= reflex + 1, qPrintable(QStringLiteral("%1 pieces for %2 reflex corners")
                                                             .arg(pieces.size())
                                                             .arg(reflex)));
    }
};

// These tests use plain data and no event loop, so the main function is made without an
// application object.
QTEST_APPLESS_MAIN(TestCollisionGeometry)
#include "test_collision_geometry.moc"
