// SPDX-License-Identifier: MIT
// Where the edges of an outline meet: exact contacts of two segments, and the sweep against
// testing every pair.
#include "SelfIntersections.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

// The data table stores its cells as meta types, and the macro makes Contact one. It has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Contact)

namespace {

// Keeps the points in the given order. Edge i runs from vertex i to the next one, and the last
// edge returns to vertex 0: with (0, 0), (10, 0), (0, 10), (10, 10), edges 1 and 3 are the
// diagonals, crossing at (5, 5).
std::vector<OutlinePoint> polygon(std::initializer_list<std::pair<int, int>> points)
{
    std::vector<OutlinePoint> list;
    for (auto [x, y] : points)
        list.push_back({x, y});
    return list;
}

// 32768 vertices: 16384 along a straight top side from left to right, then 16384 along the
// bottom side, from right to left (a rectangle) or from left to right (a bow tie whose two
// diagonals cross in the middle).
std::vector<OutlinePoint> longOutline(bool bowTie)
{
    std::vector<OutlinePoint> list;
    // Spreads 0..16383 evenly over -30000..30000. The step is about 3.66, so rounding never puts
    // two neighbours on the same x and no edge along a side has zero length.
    const auto x = [](int i) { return -30000 + int(std::lround(i * 60000.0 / 16383)); };
    for (int i = 0; i < 16384; ++i)
        list.push_back({x(i), -10000});
    // Edge 16383 leads from the top side to the bottom one and edge 32767 closes the outline. In
    // the bow tie they run from (30000, -10000) to (-30000, 10000) and from (30000, 10000) to
    // (-30000, -10000), meeting at (0, 0).
    for (int i = 0; i < 16384; ++i)
        list.push_back({x(bowTie ? i : 16383 - i), 10000});
    return list;
}

} // namespace

// Builds up in steps: first the contact of two single segments, then small outlines with contacts
// listed by hand, and then random and large ones. For the random ones the plain search through the
// pairs gives the answer that the sweep has to match.
class SelfIntersectionsTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the meaning of the four results. Cross is a meeting inside both segments, Touch
    // is a single shared point that is an end of at least one, Overlap is a shared stretch of some
    // length, and None is no shared point.
    void segmentContacts_data()
    {
        QTest::addColumn<QLine>("a");
        QTest::addColumn<QLine>("b");
        QTest::addColumn<Contact>("contact");
        QTest::newRow("crossing") << QLine(0, 0, 10, 10) << QLine(0, 10, 10, 0) << Contact::Cross;
        // They meet at (1.5, 0.5), so the result cannot depend on a whole-number meeting point.
        QTest::newRow("crossing off the pixel grid") << QLine(0, 0, 3, 1) << QLine(0, 1, 3, 0) << Contact::Cross;
        QTest::newRow("apart") << QLine(0, 0, 10, 0) << QLine(0, 1, 10, 1) << Contact::None;
        // The second segment passes one pixel from the end of the first. Products of about a
        // billion differ here by as little as 32767, which the test must still tell from zero.
        QTest::newRow("nearly touching") << QLine(0, 0, 32767, 32766) << QLine(32767, 32767, 32766, 32767) << Contact::None;
        QTest::newRow("end on the inside") << QLine(0, 0, 10, 0) << QLine(5, 0, 5, 7) << Contact::Touch;
        QTest::newRow("end to end") << QLine(0, 0, 10, 0) << QLine(10, 0, 20, 5) << Contact::Touch;
        QTest::newRow("in line, end to end") << QLine(0, 0, 10, 0) << QLine(10, 0, 20, 0) << Contact::Touch;
        QTest::newRow("in line, apart") << QLine(0, 0, 10, 0) << QLine(11, 0, 20, 0) << Contact::None;
        // The second segment is written from right to left; they share x from 5 to 10.
        QTest::newRow("in line, overlapping") << QLine(0, 0, 10, 0) << QLine(20, 0, 5, 0) << Contact::Overlap;
        // Both have x 3 throughout, so only y can tell how far they reach: they share 9 to 10.
        QTest::newRow("upright, overlapping") << QLine(3, 0, 3, 10) << QLine(3, 9, 3, 30) << Contact::Overlap;
        QTest::newRow("upright, apart") << QLine(3, 0, 3, 10) << QLine(3, 11, 3, 30) << Contact::None;
        QTest::newRow("one inside the other") << QLine(-32768, -32768, 32767, 32767) << QLine(-5, -5, 7, 7) << Contact::Overlap;
        QTest::newRow("parallel, slanted") << QLine(0, 0, 10, 5) << QLine(0, 1, 10, 6) << Contact::None;
        // Coordinate differences reach 65535 here and their products about 4.29 billion, more than
        // 32 bits hold.
        QTest::newRow("extremes crossing") << QLine(-32768, -32768, 32767, 32767) << QLine(-32768, 32767, 32767, -32768) << Contact::Cross;
    }
    void segmentContacts()
    {
        QFETCH(QLine, a);
        QFETCH(QLine, b);
        QFETCH(Contact, contact);
        const auto p = [](QPoint q) { return OutlinePoint{q.x(), q.y()}; };
        QCOMPARE(segmentContact(p(a.p1()), p(a.p2()), p(b.p1()), p(b.p2())), contact);
        // The answer must not depend on which segment comes first or on the direction each is
        // drawn in, so both are swapped and reversed.
        QCOMPARE(segmentContact(p(b.p2()), p(b.p1()), p(a.p1()), p(a.p2())), contact);
    }

    // A contact names the lower edge first, and the lists are in ascending order. Neighbouring
    // edges share a vertex anyway and are listed only when they run back over each other.
    void outlines_data()
    {
        QTest::addColumn<std::vector<OutlinePoint>>("vertices");
        QTest::addColumn<std::vector<EdgeContact>>("contacts");
        QTest::newRow("square") << polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}) << std::vector<EdgeContact>{};
        QTest::newRow("bow tie") << polygon({{0, 0}, {10, 0}, {0, 10}, {10, 10}})
                                 << std::vector<EdgeContact>{{1, 3, Contact::Cross}};
        // Edge 1 returns over edge 0 from x 10 to 5. Edge 2 then leaves from (5, 0), a point
        // inside edge 0.
        QTest::newRow("folding back") << polygon({{0, 0}, {10, 0}, {5, 0}, {5, 8}})
                                      << std::vector<EdgeContact>{{0, 1, Contact::Overlap}, {0, 2, Contact::Touch}};
        // Edges 1 and 2 each cover half of edge 0 but share just the vertex (5, 0), so that pair
        // is not listed.
        QTest::newRow("flat triangle") << polygon({{0, 0}, {10, 0}, {5, 0}})
                                       << std::vector<EdgeContact>{{0, 1, Contact::Overlap}, {0, 2, Contact::Overlap}};
        QTest::newRow("straight on through a vertex") << polygon({{0, 0}, {5, 0}, {10, 0}, {5, 8}})
                                                      << std::vector<EdgeContact>{};
        // Vertex 3 lies inside edge 0, and both edges that meet in it, 2 and 3, touch edge 0.
        QTest::newRow("vertex on another edge") << polygon({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}})
                                                << std::vector<EdgeContact>{{0, 2, Contact::Touch}, {0, 3, Contact::Touch}};
        // Edges 0 and 1 meet at (5, 5), and so do 3 and 4. Each of the first two touches each of
        // the others, while 0 with 1 and 3 with 4 are plain neighbours.
        QTest::newRow("figure eight through one point")
            << polygon({{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}})
            << std::vector<EdgeContact>{{0, 3, Contact::Touch}, {0, 4, Contact::Touch}, {1, 3, Contact::Touch}, {1, 4, Contact::Touch}};
        // The edges either side of a repeated vertex are neighbours: nothing to report.
        QTest::newRow("repeated vertex") << polygon({{0, 0}, {10, 0}, {10, 0}, {10, 10}}) << std::vector<EdgeContact>{};
        // Edge 1 has no length and is not reported itself, yet edge 2 is still found folding back
        // over edge 0 from x 10 to 4.
        QTest::newRow("repeated vertex, folding back") << polygon({{0, 0}, {10, 0}, {10, 0}, {4, 0}, {4, 9}})
                                                       << std::vector<EdgeContact>{{0, 2, Contact::Overlap}, {0, 3, Contact::Touch}};
    }
    void outlines()
    {
        QFETCH(std::vector<OutlinePoint>, vertices);
        QFETCH(std::vector<EdgeContact>, contacts);
        // A limit of 100 is far above the longest list here, so the search must finish.
        const ContactSearch search = findSelfIntersections(vertices, 100);
        QVERIFY(search.complete);
        QCOMPARE(search.found, contacts.size());
        QCOMPARE(search.contacts, contacts);
    }

    // On a few pixels, where edges touch, overlap and meet at vertices all the time.
    void theSweepFindsWhatTestingEveryPairFinds_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("largest");
        QTest::newRow("3 x 3, up to 8 vertices") << 3 << 8;
        QTest::newRow("6 x 6, up to 12 vertices") << 6 << 12;
        QTest::newRow("20 x 20, up to 40 vertices") << 20 << 40;
        QTest::newRow("whole range, up to 60 vertices") << 65536 << 60;
    }
    void theSweepFindsWhatTestingEveryPairFinds()
    {
        QFETCH(int, grid);
        QFETCH(int, largest);
        // The seed comes from the row, 3008 for the first one. The standard fixes the output of
        // mt19937, and the plain remainders below add nothing that differs between libraries, so a
        // failing round can be repeated by its number.
        std::mt19937 random(uint32_t(grid * 1000 + largest));
        for (int round = 0; round < 20000; ++round) {
            // Counts start at 1, so outlines with too few vertices for an area are tried as well.
            const int count = 1 + int(random() % uint32_t(largest));
            std::vector<OutlinePoint> vertices(size_t(count), OutlinePoint{});
            // Small grids start at 0. The largest is shifted by 32768 to cover -32768..32767.
            for (OutlinePoint &v : vertices)
                v = {int(random() % uint32_t(grid)) - (grid > 32768 ? 32768 : 0),
                     int(random() % uint32_t(grid)) - (grid > 32768 ? 32768 : 0)};
            // SIZE_MAX sets no limit in practice, so both searches list what they find in full.
            const ContactSearch every = findSelfIntersectionsByPairs(vertices, SIZE_MAX);
            const ContactSearch swept = findSelfIntersections(vertices, SIZE_MAX);
            QVERIFY(swept.complete);
            if (swept.contacts != every.contacts)
                QFAIL(qPrintable(QStringLiteral("round %1: the sweep found %2 pairs, every pair %3")
                                     .arg(round).arg(swept.found).arg(every.found)));
            // Held to a limit, it keeps to it, says when there are more, and reports true pairs.
            const size_t limit = 1 + random() % 3;
            // With a limit of 2, two pairs in the outline still give a complete search. Three give
            // an incomplete one holding two contacts and a found count above 2, which need not be
            // the full total.
            const ContactSearch limited = findSelfIntersections(vertices, limit);
            QCOMPARE(limited.complete, every.found <= limit);
            QVERIFY(limited.contacts.size() == std::min(limit, every.found));
            QVERIFY(limited.complete ? limited.found == every.found : limited.found > limit);
            // Which pairs a limited search keeps is left open, so each is just looked up in the
            // full list.
            for (const EdgeContact &c : limited.contacts)
                QVERIFY(std::find(every.contacts.begin(), every.contacts.end(), c) != every.contacts.end());
        }
    }

    // Many edges crossing many: zigzags laid over each other in one band, and long edges at
    // random, where the sweep meets thousands of crossings and points where several meet.
    void manyCrossings_data()
    {
        QTest::addColumn<std::vector<OutlinePoint>>("vertices");
        for (int passes : {2, 5, 8}) {
            // Each pass sets 250 vertices 6 pixels apart, alternating between y 0 and 100, with
            // odd passes running back from right to left. The sideways shift repeats after three
            // passes, so the fourth lies exactly on the first and brings overlaps as well as
            // crossings.
            std::vector<OutlinePoint> list;
            for (int pass = 0; pass < passes; ++pass)
                for (int i = 0; i < 250; ++i)
                    list.push_back({6 * (pass % 2 ? 249 - i : i) + pass % 3, (i + pass) % 2 ? 100 : 0});
            QTest::addRow("%d zigzags", passes) << list;
        }
        // One generator serves the three grids in turn, so adding or reordering a grid changes the
        // lists that follow it.
        std::mt19937 random(99);
        // 1500 vertices on 16 x 16 pixels must repeat points, while the widest grid makes mostly
        // plain crossings.
        for (int grid : {16, 300, 65536}) {
            std::vector<OutlinePoint> list(1500);
            for (OutlinePoint &v : list)
                v = {int(random() % uint32_t(grid)) - grid / 2, int(random() % uint32_t(grid)) - grid / 2};
            QTest::addRow("1500 at random on %d x %d", grid, grid) << list;
        }
    }
    void manyCrossings()
    {
        QFETCH(std::vector<OutlinePoint>, vertices);
        const ContactSearch every = findSelfIntersectionsByPairs(vertices, SIZE_MAX);
        const ContactSearch swept = findSelfIntersections(vertices, SIZE_MAX);
        QVERIFY(swept.complete);
        // The counts are compared first because a mismatch prints both numbers, which the plain
        // check on the lists does not.
        QCOMPARE(swept.found, every.found);
        QVERIFY(swept.contacts == every.contacts);
        // Half of the contacts must fill the list exactly and leave the search incomplete. This
        // holds only for outlines with at least one contact, as the ones above have.
        const ContactSearch limited = findSelfIntersections(vertices, every.found / 2);
        QVERIFY(!limited.complete);
        QCOMPARE(limited.contacts.size(), every.found / 2);
    }

    void theLargestOutline_data()
    {
        QTest::addColumn<bool>("bowTie");
        QTest::addColumn<std::vector<EdgeContact>>("contacts");
        QTest::newRow("rectangle") << false << std::vector<EdgeContact>{};
        QTest::newRow("bow tie") << true << std::vector<EdgeContact>{{16383, 32767, Contact::Cross}};
    }
    void theLargestOutline()
    {
        QFETCH(bool, bowTie);
        QFETCH(std::vector<EdgeContact>, contacts);
        // There is no comparison with the pair search here: 32768 edges would make over 536
        // million pairs. At most one contact is expected, so the limit of 20 is never reached.
        const ContactSearch search = findSelfIntersections(longOutline(bowTie), 20);
        QVERIFY(search.complete);
        QCOMPARE(search.contacts, contacts);
    }
};

// No display is needed, as QLine and QPoint belong to Qt Core.
QTEST_GUILESS_MAIN(SelfIntersectionsTest)
#include "test_self_intersections.moc"
