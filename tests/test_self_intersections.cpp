// SPDX-License-Identifier: MIT
// Where the edges of an outline meet: exact contacts of two segments, and the reader's sweep
// against testing every pair, listing them and stopping at the first (is_simple).
#include "support/ContactsByPairs.h"

#include <quorvane/collision_geometry.hpp>

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

using quorvane::Contact;
using quorvane::ContactSearch;
using quorvane::EdgeContact;
using Outline = std::vector<quorvane::Vertex>;

// Lets Contact be the type of a test data column, as in segmentContacts_data().
Q_DECLARE_METATYPE(Contact)

namespace {

// Callers must stay within -32768 to 32767, because the casts narrow without a check: 32768 would
// turn into -32768.
quorvane::Vertex at(int x, int y)
{
    return {std::int16_t(x), std::int16_t(y)};
}

// The points are listed once each. The edge from the last back to the first is implied, so n
// points make n edges and edge i starts at vertex i.
Outline polygon(std::initializer_list<std::pair<int, int>> points)
{
    Outline list;
    for (auto [x, y] : points)
        list.push_back(at(x, y));
    return list;
}

// A simple polygon: three vertices or more, no edge of no length, and nothing met.
bool simpleByEveryPair(const Outline &o)
{
    // Edges of no length are looked for separately, because a vertex repeated at once is not a
    // contact. A single vertex is its own successor and fails here; an empty outline skips the
    // loop and fails on the size below.
    for (std::size_t i = 0; i < o.size(); ++i)
        if (o[i] == o[(i + 1) % o.size()])
            return false;
    // A limit of 0 will do, since only whether anything was found matters and not which pairs.
    return o.size() >= 3 && contactsByPairs(o, 0).found == 0;
}

// 32768 vertices: 16384 along a straight top side from left to right, then 16384 along the
// bottom side, from right to left (a rectangle) or from left to right (a bow tie whose two
// diagonals cross in the middle); across the whole 16-bit range when `extreme`.
Outline longOutline(bool bowTie, bool extreme)
{
    Outline list;
    const auto x = [extreme](int i) {
        // Steps of 4 end at -32768 + 4 * 16383 = 32764, so the last one gets 3 more to reach
        // 32767. The other range runs from -30000 to 30000 in steps of about 3.66, wide enough
        // that rounding never gives two neighbours the same x.
        return extreme ? -32768 + 4 * i + (i == 16383 ? 3 : 0) : -30000 + int(std::lround(i * 60000.0 / 16383));
    };
    const int top = extreme ? -32768 : -10000, bottom = extreme ? 32767 : 10000;
    for (int i = 0; i < 16384; ++i)
        list.push_back(at(x(i), top));
    // In a bow tie edge 16383 runs from the top right to the bottom left, and the closing edge
    // 32767 from the bottom right to the top left. These are the two that cross; in a rectangle
    // they are the upright sides.
    for (int i = 0; i < 16384; ++i)
        list.push_back(at(x(bowTie ? i : 16383 - i), bottom));
    return list;
}

// Coordinates for random outlines: a grid of `side` values from `low` on, or only values at
// the ends of the 16-bit range and around 0.
int coordinate(std::mt19937 &random, int side, int low)
{
    // With a side of 65536 and a low of -32768 this covers every 16-bit value. A side of 0 chooses
    // the list below instead, and `low` is then ignored.
    if (side > 0)
        return low + int(random() % uint32_t(side));
    static constexpr int extremes[] = {-32768, -32767, -32766, -1, 0, 1, 32765, 32766, 32767};
    return extremes[random() % std::size(extremes)];
}

} // namespace

// The library's results are held against expected lists written by hand and against
// contactsByPairs(), which serves as the reference for outlines too many or too large to work out
// by hand.
class SelfIntersectionsTest : public QObject
{
    Q_OBJECT

private slots:
    void segmentContacts_data()
    {
        QTest::addColumn<QLine>("a");
        QTest::addColumn<QLine>("b");
        QTest::addColumn<Contact>("contact");
        QTest::newRow("crossing") << QLine(0, 0, 10, 10) << QLine(0, 10, 10, 0) << Contact::cross;
        // The lines meet at (1.5, 0.5), so a crossing point rounded to whole pixels would lie on
        // neither of them.
        QTest::newRow("crossing off the pixel grid") << QLine(0, 0, 3, 1) << QLine(0, 1, 3, 0) << Contact::cross;
        QTest::newRow("apart") << QLine(0, 0, 10, 0) << QLine(0, 1, 10, 1) << Contact::none;
        // The first segment ends at (32767, 32766), one pixel from where the second begins. At
        // this length a small rounding error could make them meet.
        QTest::newRow("nearly touching") << QLine(0, 0, 32767, 32766) << QLine(32767, 32767, 32766, 32767) << Contact::none;
        QTest::newRow("end on the inside") << QLine(0, 0, 10, 0) << QLine(5, 0, 5, 7) << Contact::touch;
        QTest::newRow("end to end") << QLine(0, 0, 10, 0) << QLine(10, 0, 20, 5) << Contact::touch;
        // Segments on one line that share a single point touch. They overlap only when they share
        // a stretch, as two rows below, where 5 to 10 is common to both.
        QTest::newRow("in line, end to end") << QLine(0, 0, 10, 0) << QLine(10, 0, 20, 0) << Contact::touch;
        QTest::newRow("in line, apart") << QLine(0, 0, 10, 0) << QLine(11, 0, 20, 0) << Contact::none;
        QTest::newRow("in line, overlapping") << QLine(0, 0, 10, 0) << QLine(20, 0, 5, 0) << Contact::overlap;
        // Both segments have the same x throughout, so only y can show the shared stretch from 9
        // to 10.
        QTest::newRow("upright, overlapping") << QLine(3, 0, 3, 10) << QLine(3, 9, 3, 30) << Contact::overlap;
        QTest::newRow("upright, apart") << QLine(3, 0, 3, 10) << QLine(3, 11, 3, 30) << Contact::none;
        QTest::newRow("one inside the other") << QLine(-32768, -32768, 32767, 32767) << QLine(-5, -5, 7, 7) << Contact::overlap;
        QTest::newRow("parallel, slanted") << QLine(0, 0, 10, 5) << QLine(0, 1, 10, 6) << Contact::none;
        // The differences reach 65535 and their products 4294836225, which is more than a signed
        // 32-bit integer holds.
        QTest::newRow("extremes crossing") << QLine(-32768, -32768, 32767, 32767) << QLine(-32768, 32767, 32767, -32768) << Contact::cross;
    }
    void segmentContacts()
    {
        QFETCH(QLine, a);
        QFETCH(QLine, b);
        QFETCH(Contact, contact);
        const auto p = [](QPoint q) { return at(q.x(), q.y()); };
        QCOMPARE(quorvane::segment_contact(p(a.p1()), p(a.p2()), p(b.p1()), p(b.p2())), contact);
        // The segments change places and b is also turned round. Neither may change the answer.
        QCOMPARE(quorvane::segment_contact(p(b.p2()), p(b.p1()), p(a.p1()), p(a.p2())), contact);
    }

    // The numbers in a contact are edge indices, the smaller first, and the lists are in ascending
    // order. Neighbouring edges always share a vertex, which is not reported; they appear only
    // when they overlap.
    void outlines_data()
    {
        QTest::addColumn<Outline>("vertices");
        QTest::addColumn<std::vector<EdgeContact>>("contacts");
        QTest::newRow("square") << polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}) << std::vector<EdgeContact>{};
        // Edge 1 runs from (10, 0) to (0, 10) and the closing edge 3 from (10, 10) to (0, 0). They
        // cross at (5, 5).
        QTest::newRow("bow tie") << polygon({{0, 0}, {10, 0}, {0, 10}, {10, 10}})
                                 << std::vector<EdgeContact>{{1, 3, Contact::cross}};
        // Edge 1 goes back over edge 0 from 10 to 5, so these neighbours are reported. Edge 2 then
        // leaves from (5, 0), in the middle of edge 0.
        QTest::newRow("folding back") << polygon({{0, 0}, {10, 0}, {5, 0}, {5, 8}})
                                      << std::vector<EdgeContact>{{0, 1, Contact::overlap}, {0, 2, Contact::touch}};
        // Edges 1 and 2 each cover half of edge 0 but meet each other only at their common vertex,
        // so that pair is not listed.
        QTest::newRow("flat triangle") << polygon({{0, 0}, {10, 0}, {5, 0}})
                                       << std::vector<EdgeContact>{{0, 1, Contact::overlap}, {0, 2, Contact::overlap}};
        QTest::newRow("straight on through a vertex") << polygon({{0, 0}, {5, 0}, {10, 0}, {5, 8}})
                                                      << std::vector<EdgeContact>{};
        // Vertex 3 lies on edge 0, and both edges that meet in it, 2 and 3, touch edge 0 there.
        QTest::newRow("vertex on another edge") << polygon({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}})
                                                << std::vector<EdgeContact>{{0, 2, Contact::touch}, {0, 3, Contact::touch}};
        // Vertices 1 and 4 are both (5, 5). Edges 0 and 1 each touch edges 3 and 4 there, which
        // makes four pairs, while 0 with 1 and 3 with 4 are neighbours.
        QTest::newRow("figure eight through one point")
            << polygon({{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}})
            << std::vector<EdgeContact>{{0, 3, Contact::touch}, {0, 4, Contact::touch}, {1, 3, Contact::touch}, {1, 4, Contact::touch}};
        // The edges either side of a repeated vertex are neighbours: nothing to report.
        QTest::newRow("repeated vertex") << polygon({{0, 0}, {10, 0}, {10, 0}, {10, 10}}) << std::vector<EdgeContact>{};
        // Edge 1 has no length, which makes edges 0 and 2 neighbours. They are still reported
        // because they share the stretch from 4 to 10.
        QTest::newRow("repeated vertex, folding back") << polygon({{0, 0}, {10, 0}, {10, 0}, {4, 0}, {4, 9}})
                                                       << std::vector<EdgeContact>{{0, 2, Contact::overlap}, {0, 3, Contact::touch}};
        // Where the products of the crossing points' coordinates pass 64 bits.
        QTest::newRow("extremes crossing off the grid")
            << polygon({{-32768, -32768}, {32767, 32767}, {-32768, 32767}, {32767, -32768}})
            << std::vector<EdgeContact>{{0, 2, Contact::cross}};
        // Edges 0, 2 and 4 all pass through (-0.5, -0.5), and each of the three pairs has to be
        // reported.
        QTest::newRow("extremes, three through one point off the grid")
            << polygon({{-32768, -32768}, {32767, 32767}, {32767, -32767}, {-32768, 32766}, {-32768, 32767}, {32767, -32768}})
            << std::vector<EdgeContact>{{0, 2, Contact::cross}, {0, 4, Contact::cross}, {2, 4, Contact::cross}};
    }
    void outlines()
    {
        QFETCH(Outline, vertices);
        QFETCH(std::vector<EdgeContact>, contacts);
        // The limit is far above the longest list here, so the search must run to its end.
        const ContactSearch search = quorvane::find_contacts(vertices, 100);
        QVERIFY(search.complete);
        QCOMPARE(search.found, contacts.size());
        QCOMPARE(search.contacts, contacts);
        // This cannot be replaced by asking whether `contacts` is empty: the outline with a
        // repeated vertex has no contacts, yet its edge of no length keeps it from being simple.
        QCOMPARE(quorvane::is_simple(vertices), simpleByEveryPair(vertices));
    }

    // On a few pixels, where edges touch, overlap and meet at vertices all the time; across the
    // whole range; and on the range's ends alone, where edges cross off the grid with the
    // largest products.
    void theSweepFindsWhatTestingEveryPairFinds_data()
    {
        // `grid` and `low` go to coordinate() as they are, so a grid of 0 draws from the ends of
        // the range.
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("largest");
        QTest::newRow("3 x 3, up to 8 vertices") << 3 << 0 << 8;
        QTest::newRow("6 x 6, up to 12 vertices") << 6 << 0 << 12;
        QTest::newRow("20 x 20, up to 40 vertices") << 20 << 0 << 40;
        QTest::newRow("3 x 3 at the lowest corner, up to 10 vertices") << 3 << -32768 << 10;
        QTest::newRow("3 x 3 at the highest corner, up to 10 vertices") << 3 << 32765 << 10;
        QTest::newRow("whole range, up to 60 vertices") << 65536 << -32768 << 60;
        QTest::newRow("the range's ends, up to 12 vertices") << 0 << 0 << 12;
        QTest::newRow("the range's ends, up to 40 vertices") << 0 << 0 << 40;
    }
    void theSweepFindsWhatTestingEveryPairFinds()
    {
        QFETCH(int, grid);
        QFETCH(int, low);
        QFETCH(int, largest);
        // The seed depends on the row alone, so a round that fails comes back with the same
        // outline on the next run.
        std::mt19937 random(uint32_t(grid * 1000 + largest) ^ uint32_t(low));
        int simple = 0;
        for (int round = 0; round < 20000; ++round) {
            // Counts start at 1, so outlines of one or two vertices, which have no area, are tried
            // as well.
            const int count = 1 + int(random() % uint32_t(largest));
            Outline vertices(static_cast<size_t>(count));
            for (quorvane::Vertex &v : vertices)
                v = at(coordinate(random, grid, low), coordinate(random, grid, low));
            // Now and then a vertex again at once, or one from further back.
            if (count > 2 && random() % 4 == 0)
                vertices[random() % size_t(count)] = vertices[random() % size_t(count)];
            const ContactSearch every = contactsByPairs(vertices, SIZE_MAX);
            const ContactSearch swept = quorvane::find_contacts(vertices, SIZE_MAX);
            QVERIFY(swept.complete);
            if (swept.contacts != every.contacts)
                QFAIL(qPrintable(QStringLiteral("round %1: the sweep found %2 pairs, every pair %3")
                                     .arg(round).arg(swept.found).arg(every.found)));
            const bool expected = simpleByEveryPair(vertices);
            simple += expected;
            QCOMPARE(quorvane::is_simple(vertices), expected);
            // Held to a limit, it keeps to it, says when there are more, and reports true pairs.
            const size_t limit = random() % 4;
            const ContactSearch limited = quorvane::find_contacts(vertices, limit);
            QCOMPARE(limited.complete, every.found <= limit);
            QCOMPARE(limited.contacts.size(), std::min(limit, every.found));
            // A search that stops early counts just one pair past its limit. With five pairs and a
            // limit of 2 it lists 2, reports 3 found and is not complete.
            QCOMPARE(limited.found, limited.complete ? every.found : limit + 1);
            QVERIFY(std::is_sorted(limited.contacts.begin(), limited.contacts.end(), [](const EdgeContact &x, const EdgeContact &y) {
                return std::pair(x.edge_a, x.edge_b) < std::pair(y.edge_a, y.edge_b);
            }));
            // Which pairs a limited search keeps is left open. They only have to be in order and
            // among the true ones.
            for (const EdgeContact &c : limited.contacts)
                QVERIFY(std::find(every.contacts.begin(), every.contacts.end(), c) != every.contacts.end());
        }
        // Without a single simple outline, an is_simple() that always said no would pass every
        // round. The 20 x 20 row has to supply at least one.
        QVERIFY2(simple > 0 || grid != 20, "no simple outline to tell");
    }

    // Many edges crossing many: zigzags laid over each other in one band, and long edges at
    // random, where the sweep meets thousands of crossings and points where several meet.
    void manyCrossings_data()
    {
        QTest::addColumn<Outline>("vertices");
        for (int passes : {2, 5, 8}) {
            Outline list;
            // Each pass lays 250 vertices 6 apart, going up and down between 0 and 100. Odd passes
            // run back from right to left, and passes are shifted by 0, 1 or 2 so that their edges
            // do not all coincide.
            for (int pass = 0; pass < passes; ++pass)
                for (int i = 0; i < 250; ++i)
                    list.push_back(at(6 * (pass % 2 ? 249 - i : i) + pass % 3, (i + pass) % 2 ? 100 : 0));
            QTest::addRow("%d zigzags", passes) << list;
        }
        std::mt19937 random(99);
        // The squares are centred on 0: a grid of 16 gives -8 to 7, and 65536 the whole 16-bit
        // range.
        for (int grid : {16, 300, 65536}) {
            Outline list(1500);
            for (quorvane::Vertex &v : list)
                v = at(int(random() % uint32_t(grid)) - grid / 2, int(random() % uint32_t(grid)) - grid / 2);
            QTest::addRow("1500 at random on %d x %d", grid, grid) << list;
        }
        // With nine possible values for each coordinate there are only 81 different points for 600
        // vertices, so many edges share their ends.
        Outline ends(600);
        for (quorvane::Vertex &v : ends)
            v = at(coordinate(random, 0, 0), coordinate(random, 0, 0));
        QTest::newRow("600 at random on the range's ends") << ends;
    }
    void manyCrossings()
    {
        QFETCH(Outline, vertices);
        const ContactSearch every = contactsByPairs(vertices, SIZE_MAX);
        const ContactSearch swept = quorvane::find_contacts(vertices, SIZE_MAX);
        QVERIFY(swept.complete);
        QCOMPARE(swept.found, every.found);
        QVERIFY(swept.contacts == every.contacts);
        // Half of what exists is always too few when there is any contact, so the search has to
        // stop at exactly that many and say it is incomplete.
        const ContactSearch limited = quorvane::find_contacts(vertices, every.found / 2);
        QVERIFY(!limited.complete);
        QCOMPARE(limited.contacts.size(), every.found / 2);
        QVERIFY(!quorvane::is_simple(vertices));
    }

    void theLargestOutline_data()
    {
        QTest::addColumn<bool>("bowTie");
        QTest::addColumn<bool>("extreme");
        QTest::addColumn<std::vector<EdgeContact>>("contacts");
        for (const bool extreme : {false, true}) {
            const char *where = extreme ? ", corner to corner of the range" : "";
            QTest::addRow("rectangle%s", where) << false << extreme << std::vector<EdgeContact>{};
            QTest::addRow("bow tie%s", where) << true << extreme << std::vector<EdgeContact>{{16383, 32767, Contact::cross}};
        }
    }
    void theLargestOutline()
    {
        QFETCH(bool, bowTie);
        QFETCH(bool, extreme);
        QFETCH(std::vector<EdgeContact>, contacts);
        const Outline outline = longOutline(bowTie, extreme);
        // Makes sure that the helper really builds an outline of the largest size, without which
        // the rest would prove less.
        QCOMPARE(outline.size(), quorvane::max_vertices);
        const ContactSearch search = quorvane::find_contacts(outline, 20);
        QVERIFY(search.complete);
        QCOMPARE(search.contacts, contacts);
        // No two neighbouring vertices are equal in these outlines, so here having no contacts is
        // the same as being simple.
        QCOMPARE(quorvane::is_simple(outline), contacts.empty());
    }
};

// Nothing here opens a window, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(SelfIntersectionsTest)
#include "test_self_intersections.moc"
