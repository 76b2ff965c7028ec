// SPDX-License-Identifier: MIT
// Simplifying an outline within a tolerance, and tracing a first outline from a sprite: what
// comes out must be simple, within the tolerance, and hold every opaque pixel.
#include "support/FewestVertices.h"
#include "support/Polygons.h"
#include "support/Sprites.h"

#include "raster/Simplify.h"
#include "raster/Trace.h"

#include <quorvane/collision_geometry.hpp>

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

using quorvane::Vertex;
using polygons::Outline;

// Lets a QVariant hold an outline, which the data columns and QFETCH need.
Q_DECLARE_METATYPE(Outline)

namespace QTest {
// QCOMPARE calls this to print both outlines when they differ. It expects an array allocated with
// new[] that it can delete, which is what qstrdup() returns.
template <> char *toString(const Outline &o)
{
    QByteArray text;
    for (const Vertex v : o)
        text += "(" + QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ") ";
    return qstrdup(text.constData());
}
} // namespace QTest

namespace {

// The sign follows the winding, so two areas can be compared only between outlines that run the
// same way round. Dividing as double keeps a half: a doubled area of 25 gives 12.5.
double area(const Outline &o)
{
    return double(quorvane::twice_signed_area(o)) / 2;
}

// Both ways: every vertex of each within the tolerance of the other's edges (and so every
// point of its edges, each edge being the straight line between two such vertices of the
// original).
double hausdorffAtVertices(const Outline &a, const Outline &b)
{
    // One direction is not enough. If a 10 by 10 square loses its corner (10, 10), the three
    // vertices left still lie on the original at distance 0; only the lost corner, measured
    // against the shortened outline, shows the error of about 7.07.
    double worst = 0;
    for (const Vertex v : a)
        worst = std::max(worst, polygons::distanceTo(b, v.x, v.y));
    for (const Vertex v : b)
        worst = std::max(worst, polygons::distanceTo(a, v.x, v.y));
    return worst;
}

// The explicit casts let tests write plain int literals, which braces would otherwise refuse to
// narrow. Coordinates have to fit in 16 bits.
Outline outline(std::initializer_list<std::pair<int, int>> points)
{
    Outline o;
    for (const auto &[x, y] : points)
        o.push_back(Vertex{std::int16_t(x), std::int16_t(y)});
    return o;
}

QImage sprite(int side, const std::function<void(QPainter &)> &draw)
{
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without antialiasing and without a pen each pixel is either fully opaque or fully
    // transparent, and drawRect() covers exactly its rectangle. A pen would add a column and a
    // row, and the exact outlines expected below would be off by one.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter);
    return image;
}

QImage fivePointedStar()
{
    return sprite(128, [](QPainter &p) {
        QPolygonF star;
        // Ten points 36 degrees apart, at radius 60 for even k (tips) and 20 for odd k (notches).
        // The first tip is at 64 + 60 = 124, within the 128 pixels of the picture.
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 ? 20 : 60, a = std::numbers::pi * k / 5;
            star << QPointF(64 + r * std::cos(a), 64 + r * std::sin(a));
        }
        p.drawPolygon(star);
    });
}

} // namespace

// Most rows check properties that must hold for whatever outline comes back, and a few simple
// shapes check exact vertices. The random generators get fixed seeds, so a failing row fails again
// on the next run.
class TestTrace : public QObject
{
    Q_OBJECT

private slots:
    void redundantVerticesGo_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<Outline>("expected");
        QTest::newRow("a repeated vertex") << outline({{0, 0}, {10, 0}, {10, 0}, {10, 10}}) << outline({{0, 0}, {10, 0}, {10, 10}});
        QTest::newRow("on the line between its neighbours") << outline({{0, 0}, {5, 0}, {10, 0}, {10, 10}})
                                                             << outline({{0, 0}, {10, 0}, {10, 10}});
        // (2, 0) and (5, 0) both lie on the edge from (0, 0) to (10, 0), at opposite ends of the
        // list. A pass that did not wrap round would keep one of them. The result starts at the
        // first vertex that stays.
        QTest::newRow("a run of them, across vertex 0") << outline({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 0}})
                                                        << outline({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
        QTest::newRow("the last repeating the first") << outline({{0, 0}, {10, 0}, {10, 10}, {0, 0}})
                                                      << outline({{0, 0}, {10, 0}, {10, 10}});
        // (10, 0) is on the line through its neighbours (0, 0) and (5, 0) but not between them.
        // Dropping it would pull the outline's reach back from x 10 to x 5.
        QTest::newRow("a fold back stays") << outline({{0, 0}, {10, 0}, {5, 0}, {5, 10}}) << outline({{0, 0}, {10, 0}, {5, 0}, {5, 10}});
    }
    void redundantVerticesGo()
    {
        QFETCH(Outline, outline);
        QFETCH(Outline, expected);
        QCOMPARE(dropRedundantVertices(outline), expected);
        // At tolerance 0 only vertices that add nothing may go, so both functions have to agree
        // vertex for vertex, including which one comes first.
        QCOMPARE(simplifyOutline(outline, 0), expected);
    }

    void simplifiedStaysCloseAndSimple_data()
    {
        QTest::addColumn<Outline>("outline");
        QTest::addColumn<double>("tolerance");
        std::mt19937 random(9);
        // The comb's gaps and the spiral's walls are nearer than the tolerance: shortcuts
        // across them would cross.
        QTest::newRow("comb, 3 px") << polygons::comb(40, 2, 30) << 3.0;
        QTest::newRow("spiral, 6 px") << polygons::spiral(4, 200, 3) << 6.0;
        QTest::newRow("star, 2 px") << polygons::star(12, 150, 60) << 2.0;
        // One generator runs through all eight rows, so each disc depends on those before it;
        // changing their order or number changes the shapes.
        for (int k = 0; k < 8; ++k)
            QTest::addRow("noisy disc %d, 1.5 px", k) << polygons::randomStarShaped(random, 400, 300) << 1.5;
    }
    void simplifiedStaysCloseAndSimple()
    {
        QFETCH(Outline, outline);
        QFETCH(double, tolerance);
        // Makes sure the row itself is simple, so that a crossing found in the result can only
        // come from the simplification.
        QVERIFY(quorvane::is_simple(outline));
        const Outline simplified = simplifyOutline(outline, tolerance);
        QVERIFY(simplified.size() <= outline.size());
        QVERIFY(quorvane::is_simple(simplified));
        // The small addition allows for rounding in the distances, which may put a vertex lying
        // exactly at the tolerance a hair beyond it.
        QVERIFY2(hausdorffAtVertices(outline, simplified) <= tolerance + 1e-9,
                 qPrintable(QString::number(hausdorffAtVertices(outline, simplified))));
        // Simplifying picks from the vertices it is given and makes no new ones, so each result
        // vertex has to occur in the input.
        for (const Vertex v : simplified)
            QVERIFY(std::find(outline.begin(), outline.end(), v) != outline.end());
    }

    void traced_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("disc") << sprite(64, [](QPainter &p) { p.drawEllipse(QRectF(4, 6, 50, 40)); }) << 1.0;
        QTest::newRow("star") << fivePointedStar() << 1.0;
        // A QPainterPath fills by the odd-even rule unless told otherwise, so the inner ellipse
        // becomes a hole. The tracer still has to return one simple outline round the opaque ring.
        QTest::newRow("ring with a hole") << sprite(64, [](QPainter &p) {
            QPainterPath ring;
            ring.addEllipse(QRectF(2, 2, 60, 60));
            ring.addEllipse(QRectF(20, 20, 24, 24));
            p.drawPath(ring);
        }) << 1.5;
        // Pixels that meet only at corners count as separate regions, so this picture gives
        // several outlines. The first belongs to the square of 100 pixels, ahead of the thin
        // angle's 60 + 28 = 88. With more than one outline, traced() checks the first one's shape
        // but not its coverage.
        QTest::newRow("thin parts and corner touches") << sprite(48, [](QPainter &p) {
            p.drawRect(QRect(5, 5, 30, 2));
            p.drawRect(QRect(5, 5, 1, 30));
            for (int k = 0; k < 10; ++k)
                p.drawRect(QRect(10 + k, 10 + k, 1, 1)); // a diagonal staircase of single pixels
            p.drawRect(QRect(19, 19, 10, 10));
            p.drawRect(QRect(10, 10, 1, 1));
        }) << 1.0;
        // A hole pixel that meets the background outside only at a corner.
        QTest::newRow("a hole open at a corner") << [] {
            QImage image = sprite(8, [](QPainter &) {});
            // The hole is pixel (3, 2) and the background outside reaches it through pixel (2, 3).
            // Both touch the point (3, 3), as do the opaque pixels (2, 2) and (3, 3). An outline
            // following the pixel edges would come through that point twice, and so would not be
            // simple.
            for (const auto &[x, y] : {std::pair{2, 1}, {3, 1}, {4, 1}, {2, 2}, {4, 2}, {3, 3}, {4, 3}})
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
            return image;
        }() << 0.0;
        QTest::newRow("noisy edge") << [] {
            QImage image = sprite(96, [](QPainter &p) { p.drawRect(QRect(10, 10, 70, 70)); });
            std::mt19937 random(1);
            for (int k = 0; k < 400; ++k) {
                // Positions run from 8 to 83 while the square covers 10 to 79, so the changes pit
                // its inside, nibble its edges and leave stray pixels up to two before it and four
                // beyond it.
                const int x = 8 + int(random() % 76), y = 8 + int(random() % 76);
                image.setPixel(x, y, random() % 2 ? qRgba(0, 0, 0, 255) : 0);
            }
            return image;
        }() << 2.0;
        QTest::newRow("at the top-left corner") << sprite(16, [](QPainter &p) { p.drawRect(QRect(0, 0, 10, 8)); }) << 1.0;
        QTest::newRow("the whole picture") << sprite(8, [](QPainter &p) { p.drawRect(QRect(0, 0, 8, 8)); }) << 0.0;
    }
    void traced()
    {
        QFETCH(QImage, picture);
        QFETCH(double, tolerance);
        TraceOptions options;
        options.tolerance = tolerance;
        const auto outlines = traceOutlines(picture, options);
        QVERIFY(!outlines.empty());
        const Outline &o = outlines.front();
        QVERIFY(quorvane::is_simple(o));
        QCOMPARE(quorvane::winding(o), quorvane::Winding::clockwise);
        // (0, 0) may not be a vertex even in the two pictures that fill the corner pixel, so the
        // tracer has to cut that corner.
        QVERIFY(std::find(o.begin(), o.end(), Vertex{0, 0}) == o.end());
        // Every opaque pixel of the largest region, by its centre, inside or within the
        // tolerance (and the half pixel the top-left corner may lose).
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // With several outlines a pixel may belong to any of them, so coverage is tested
                // here only when there is one; regionsAcrossWords() tests it for many. The sprites
                // hold only alpha 0 and 255, which 128 separates.
                if (qAlpha(picture.pixel(x, y)) < 128 || outlines.size() > 1)
                    continue;
                ++opaque;
                const double cx = x + 0.5, cy = y + 0.5;
                // A centre left outside by simplifying may be up to the tolerance away. The floor
                // of 0.75 matters at tolerance 0: a corner cut from (1, 0) to (0, 1) passes right
                // through the centre (0.5, 0.5), which then need not count as inside.
                QVERIFY2(polygons::inside(o, cx, cy) || polygons::distanceTo(o, cx, cy) <= std::max(tolerance, 0.75),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        // Guards against a pass in which the loops above found no pixel to check.
        QVERIFY(outlines.size() > 1 || opaque > 0);
    }

    // Random noise touches itself at corners in every way there is.
    void everyRegionOfNoiseIsSimple()
    {
        std::mt19937 random(4);
        for (int round = 0; round < 300; ++round) {
            QImage image(14, 14, QImage::Format_ARGB32);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 14; ++x)
                    image.setPixel(x, y, random() % 100 < 55 ? qRgba(0, 0, 0, 255) : 0);
            TraceOptions options;
            // Every third round, 100 of the 300, simplifies at 1.5. The other 200 keep the exact
            // pixel edges, where corner touches matter most.
            options.tolerance = round % 3 ? 0.0 : 1.5;
            for (const Outline &o : traceOutlines(image, options)) {
                // toString() leaves its array to the caller. The temporary unique_ptr lives until
                // the failure has been reported and then frees it.
                if (!quorvane::is_simple(o))
                    QFAIL(std::unique_ptr<char[]>(QTest::toString(o)).get());
            }
        }
    }

    void colourKeyWithoutAlpha()
    {
        QImage picture(20, 20, QImage::Format_RGB32);
        // RGB32 carries no alpha, so colour alone has to tell sprite from background. With none
        // named in the options, the top-left pixel's colour counts as background, here this
        // magenta.
        picture.fill(qRgb(255, 0, 255));
        QPainter(&picture).fillRect(QRect(5, 4, 10, 6), Qt::darkGreen);
        const auto outlines = traceOutlines(picture, TraceOptions{});
        QCOMPARE(outlines.size(), std::size_t(1));
        // Vertices lie on pixel edges and not on pixel centres: the rectangle covers columns 5 to
        // 14 and rows 4 to 9, and its outline runs to 15 and 10. The comparison also fixes the
        // start at the top-left corner and the direction.
        QCOMPARE(outlines.front(), outline({{5, 4}, {15, 4}, {15, 10}, {5, 10}}));
    }

    // A picture without alpha: every colour but the background's, within a tolerance that
    // takes in JPEG's noise, and a border that is not all background is told of.
    void backgroundWithinATolerance_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QColor>("background"); // invalid: the top-left pixel's
        QTest::addColumn<int>("colourTolerance");
        QTest::addColumn<double>("slack");      // of the area of the quadrilateral as drawn
        QTest::addColumn<bool>("oneRegion");
        QTest::addColumn<bool>("borderIsBackground");
        const QImage drawn = sprites::quadrilateralOnBlue();
        // Taken from default options, so these rows test the default itself and follow it if it
        // changes.
        const int standard = TraceOptions{}.colourTolerance;
        QTest::newRow("as drawn") << drawn << QColor() << standard << 0.0 << true << true;
        QTest::newRow("JPEG at quality 85") << sprites::throughJpeg(drawn, 85) << QColor() << standard << 0.10 << true << true;
        QTest::newRow("JPEG at quality 95") << sprites::throughJpeg(drawn, 95) << QColor() << standard << 0.10 << true << true;
        // False for oneRegion means that the count is not checked, not that there must be several.
        // Coarser JPEG noise may leave specks beside the shape, and only the largest region's area
        // is compared.
        QTest::newRow("JPEG at quality 50, largest only") << sprites::throughJpeg(drawn, 50) << QColor() << standard << 0.10 << false << true;
        QTest::newRow("noise of 30 a channel") << [&drawn] {
            QImage noisy = drawn;
            std::mt19937 random(3);
            for (int y = 0; y < noisy.height(); ++y)
                for (int x = 0; x < noisy.width(); ++x) {
                    const QRgb c = noisy.pixel(x, y);
                    // Adds -30 to 30 and holds the result within a channel's range, so 250 + 30
                    // becomes 255 instead of spilling into the next channel.
                    const auto jitter = [&random](int v) { return std::clamp(v + int(random() % 61) - 30, 0, 255); };
                    noisy.setPixel(x, y, qRgb(jitter(qRed(c)), jitter(qGreen(c)), jitter(qBlue(c))));
                }
            // Pure blue is named as the background because the top-left pixel is noisy too. A
            // channel there may be off by 30 one way and another pixel's by 30 the other way,
            // which puts the two 60 apart.
            return noisy;
        }() << QColor(0, 0, 255) << standard << 0.0 << true << true;
        // The top-left pixel is the sprite's: the background has to be named.
        const QImage cornered = [&drawn] {
            QImage image = drawn;
            QPainter(&image).fillRect(QRect(0, 0, 3, 3), QColor(255, 255, 0));
            return image;
        }();
        QTest::newRow("background named") << cornered << QColor(0, 0, 255) << standard << 0.0 << false << false;
        QTest::newRow("the sprite at the border") << [&drawn] {
            QImage image = drawn;
            // The patch reaches the right edge, 150 + 10 = 160, so the border is no longer all
            // background. Its 100 pixels stay a region apart from the quadrilateral, whose area
            // must come out unchanged.
            QPainter(&image).fillRect(QRect(150, 50, 10, 10), QColor(255, 255, 0));
            return image;
        }() << QColor() << standard << 0.0 << false << false;
        QTest::newRow("a gradient, tolerated") << [&drawn] {
            QImage image = drawn;
            // Blue falls by one every four rows: the last row, y 119, has 255 - 29 = 226. That is
            // 29 away from the top-left pixel, within the tolerance of 40 given below.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == qRgb(0, 0, 255))
                        image.setPixel(x, y, qRgb(0, 0, 255 - y / 4));
            return image;
        }() << QColor() << 40 << 0.0 << true << true;
    }
    void backgroundWithinATolerance()
    {
        QFETCH(QImage, picture);
        QFETCH(QColor, background);
        QFETCH(int, colourTolerance);
        QFETCH(double, slack);
        QFETCH(bool, oneRegion);
        QFETCH(bool, borderIsBackground);
        TraceOptions options;
        options.tolerance = 0;
        // The reference is the area traced from the undisturbed drawing at tolerance 0, before the
        // row's own background and colour tolerance are put into the options.
        const double drawn = area(traceOutlines(sprites::quadrilateralOnBlue(), options).front());
        if (background.isValid())
            options.background = background.rgb();
        options.colourTolerance = colourTolerance;
        const OpaqueMask mask = opaqueMask(picture, options);
        QCOMPARE(mask.borderNotBackground == 0, borderIsBackground);
        // Two full rows and two full columns count each corner pixel twice, so four are taken off:
        // 560 - 4 = 556.
        QCOMPARE(mask.borderPixels, std::size_t(2 * (160 + 120) - 4));
        const auto outlines = traceOutlines(picture, options);
        QVERIFY(!outlines.empty());
        if (oneRegion)
            QCOMPARE(outlines.size(), std::size_t(1));
        // At a slack of 0 the areas must be equal. They are whole or half numbers, which a double
        // holds exactly, so no rounding allowance is needed.
        QVERIFY2(std::abs(area(outlines.front()) - drawn) <= slack * drawn,
                 qPrintable(QStringLiteral("%1 square pixels against %2").arg(area(outlines.front())).arg(drawn)));
    }

    // As many vertices as the limit allows where the tolerance leaves more: it grows no further
    // than it must.
    void vertexLimitIsMet_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("limit");
        const QImage lobes = sprites::lobedBlob(13, 300);
        for (const int limit : {4, 10, 13, 26, 64, 200})
            QTest::addRow("13 lobes, %d", limit) << lobes << limit;
        const QImage disc = sprite(256, [](QPainter &p) { p.drawEllipse(QRectF(3, 3, 250, 250)); });
        for (const int limit : {8, 16, 100})
            QTest::addRow("disc, %d", limit) << disc << limit;
        // The exact outline has 82 corners: 40 on the tips of the teeth, 38 in the gaps and 4
        // round the bar's right end and bottom. A limit of 30 can be met only by giving up much of
        // that detail in gaps 4 pixels wide.
        QTest::newRow("comb, 30") << sprite(200, [](QPainter &p) {
            for (int k = 0; k < 20; ++k)
                p.drawRect(QRect(10 + 8 * k, 20, 4, 150));
            p.drawRect(QRect(10, 160, 160, 20));
        }) << 30;
        // The star has ten corners, so even its plainest faithful outline is over this limit.
        QTest::newRow("star, 7") << fivePointedStar() << 7;
        // Its largest region holds (0, 0), whose corner is cut.
        QTest::newRow("noise, 6") << [] {
            QImage image(40, 40, QImage::Format_ARGB32);
            std::mt19937 random(8);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    image.setPixel(x, y, random() % 100 < 60 ? qRgba(0, 0, 0, 255) : 0);
            return image;
        }() << 6;
    }
    void vertexLimitIsMet()
    {
        QFETCH(QImage, picture);
        QFETCH(int, limit);
        const auto unlimited = traceOutlines(picture, TraceOptions{});
        TraceOptions options;
        options.maxVertices = std::size_t(limit);
        const auto outlines = traceOutlines(picture, options);
        // A limit may change the outlines but not drop any, which also lets index k be compared
        // between the two lists.
        QCOMPARE(outlines.size(), unlimited.size());
        for (std::size_t k = 0; k < outlines.size(); ++k) {
            const Outline &o = outlines[k];
            QVERIFY(quorvane::is_simple(o));
            QVERIFY2(o.size() <= std::size_t(limit), qPrintable(QString::number(o.size())));
            // The lower bound holds only for the largest region, and only if it was over the limit
            // without one. It keeps the tracer from overshooting: at a limit of 7 the bound is
            // 6.3, so all 7 must be used, and at 200 at least 180.
            if (k == 0 && unlimited[k].size() > std::size_t(limit))
                QVERIFY2(double(o.size()) >= 0.9 * limit, qPrintable(QString::number(o.size())));
        }
    }

    // Within a few more vertices than the fewest any outline along the same pixel edges at
    // the same tolerance can have (discs, stars, blobs and a ring, from 20 pixels across up),
    // and still within the tolerance of those edges.
    void nearTheFewestVertices_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<double>("tolerance");
        for (const int side : {24, 48, 96}) {
            QTest::addRow("disc %d", side) << sprite(side, [side](QPainter &p) { p.drawEllipse(QRectF(1.5, 2, side - 3.5, side * 0.8)); }) << 1.0;
            QTest::addRow("star %d", side) << sprite(side, [side](QPainter &p) {
                QPolygonF star;
                // Seven tips and seven notches. The tips reach 0.47 of the side from the centre,
                // so at 96 the first one is at 48 + 45.12 = 93.12, still inside the picture.
                for (int k = 0; k < 14; ++k) {
                    const double r = side * (k % 2 ? 0.2 : 0.47), a = std::numbers::pi * k / 7;
                    star << QPointF(side / 2.0 + r * std::cos(a), side / 2.0 + r * std::sin(a));
                }
                p.drawPolygon(star);
            }) << 1.0;
            QTest::addRow("ring %d", side) << sprite(side, [side](QPainter &p) {
                QPainterPath ring;
                ring.addEllipse(QRectF(1, 1, side - 2, side - 2));
                ring.addEllipse(QRectF(side * 0.3, side * 0.35, side * 0.4, side * 0.3));
                p.drawPath(ring);
            }) << 1.0;
        }
        QTest::newRow("blob 120") << sprites::lobedBlob(7, 120) << 1.0;
        QTest::newRow("blob 120, 2 px") << sprites::lobedBlob(7, 120) << 2.0;
        // Scaling without a named mode picks the nearest pixel, so no half-transparent edge pixels
        // appear.
        QTest::newRow("star 96, 0.5 px") << fivePointedStar().scaled(96, 96) << 0.5;
    }
    void nearTheFewestVertices()
    {
        QFETCH(QImage, picture);
        QFETCH(double, tolerance);
        TraceOptions options;
        options.tolerance = 0;
        // At tolerance 0 the outline follows the pixel edges themselves. It is the yardstick for
        // both checks below: how far the traced outline strays, and how few vertices could do.
        const Outline edge = traceOutlines(picture, options).front();
        options.tolerance = tolerance;
        const Outline traced = traceOutlines(picture, options).front();
        QVERIFY(quorvane::is_simple(traced));
        QVERIFY2(hausdorffAtVertices(edge, traced) <= tolerance + 1e-9, qPrintable(QString::number(hausdorffAtVertices(edge, traced))));
        // A name before :: is looked up among namespaces and types only, so the new variable does
        // not hide the namespace it shares its name with.
        const std::size_t fewest = fewest::vertices(edge, tolerance);
        // Allows 30 percent above the minimum: where 10 vertices are the fewest possible, 13 pass
        // and 14 fail.
        QVERIFY2(double(traced.size()) <= 1.3 * double(fewest), qPrintable(QStringLiteral("%1 against %2").arg(traced.size()).arg(fewest)));
    }

    // The yardstick itself: a rectangle needs its corners, and at no tolerance every turn is
    // needed; a step of a pixel along a long edge is within a pixel of a shortcut, and goes.
    void fewestVerticesYardstick()
    {
        QCOMPARE(fewest::vertices(outline({{5, 4}, {15, 4}, {15, 10}, {5, 10}}), 1.0), std::size_t(4));
        TraceOptions options;
        options.tolerance = 0;
        const Outline edge = traceOutlines(fivePointedStar(), options).front();
        QCOMPARE(fewest::vertices(edge, 1e-3), edge.size());
        // The edge straight from (0, 0) to (40, 1) is at y 0.5 where x is 20, half a pixel from
        // both vertices of the step. These two go, and the six vertices become four.
        QCOMPARE(fewest::vertices(outline({{0, 0}, {20, 0}, {20, 1}, {40, 1}, {40, 10}, {0, 10}}), 1.0), std::size_t(4));
    }

    void regionsLargestFirst()
    {
        const QImage picture = sprite(40, [](QPainter &p) {
            // The small square comes first both in drawing order and from top to bottom, so
            // finding it second shows that the outlines are ordered by size.
            p.drawRect(QRect(2, 2, 4, 4));
            p.drawRect(QRect(10, 10, 20, 20));
        });
        const auto outlines = traceOutlines(picture, TraceOptions{});
        QCOMPARE(outlines.size(), std::size_t(2));
        QCOMPARE(outlines[0], outline({{10, 10}, {30, 10}, {30, 30}, {10, 30}}));
        QCOMPARE(outlines[1], outline({{2, 2}, {6, 2}, {6, 6}, {2, 6}}));
    }

    void vertexLimitRaisesTheTolerance()
    {
        const QImage picture = sprite(256, [](QPainter &p) { p.drawEllipse(QRectF(3, 3, 250, 250)); });
        TraceOptions options;
        // Asks for the exact edge and for at most 16 vertices at once, which a disc this large
        // cannot satisfy. The limit has to win.
        options.tolerance = 0;
        options.maxVertices = 16;
        const auto outlines = traceOutlines(picture, options);
        QVERIFY(outlines.front().size() <= 16);
        QVERIFY(quorvane::is_simple(outlines.front()));
    }

    // The mask is read 64 pixels to a word and four to a lane: rows that end within a word or
    // a lane, and alpha on either side of the threshold.
    void maskTakesAlphaAtTheThreshold_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("premultiplied");
        // 63, 64 and 65 lie on both sides of a word's edge, 1 and 3 end within the first lane, and
        // 131 = 2 * 64 + 3 ends within a lane of the third word. Odd widths use the premultiplied
        // format, so the plain one is met at 64 alone.
        for (const int width : {1, 3, 63, 64, 65, 131})
            for (const int threshold : {1, 128, 255})
                QTest::addRow("%d wide, threshold %d", width, threshold) << width << threshold << (width % 2 == 1);
    }
    void maskTakesAlphaAtTheThreshold()
    {
        QFETCH(int, width);
        QFETCH(int, threshold);
        QFETCH(bool, premultiplied);
        QImage picture(width, 5, premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        // The threshold stays below 256, so each pair of width and threshold gets a seed of its
        // own.
        std::mt19937 random{unsigned(width * 256 + threshold)};
        const int near[] = {0, 255, threshold - 1, threshold, threshold + 1};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < width; ++x) {
                // About half of the pixels take a value at or next to the threshold, where a wrong
                // comparison would show. The clamp catches 255 + 1, which would not fit into the
                // alpha byte.
                const int alpha = std::clamp(random() % 2 ? near[random() % 5] : int(random() % 256), 0, 255);
                // In the premultiplied format no colour may exceed alpha, and alpha / 2 keeps to
                // that. Writing the raw word skips the conversion that setPixel() would do, so
                // both formats hold exactly this alpha.
                reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = qRgba(0, 0, alpha / 2, alpha);
            }
        TraceOptions options;
        options.alphaThreshold = threshold;
        const OpaqueMask mask = opaqueMask(picture, options);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < width; ++x)
                QVERIFY2(mask.at(x, y) == (qAlpha(reinterpret_cast<const QRgb *>(picture.constScanLine(y))[x]) >= threshold),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
    }

    // Regions filled a word of 64 pixels at a time: runs that cross words, rows joined across a
    // word's edge, and noise. Each region found once, whole, and its outline holds it.
    void regionsAcrossWords_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("serpentine") << [] {
            QImage image = sprite(200, [](QPainter &p) {
                for (int k = 0; k < 40; ++k) {
                    p.drawRect(QRect(3, 3 + 4 * k, 190, 2));
                    // Each link is 6 rows high, so it runs from its bar through the 2 rows of the
                    // next one, 4 rows down. Links alternate between right and left, which joins
                    // all the bars into one winding region whose rows run from x 3 to 192, across
                    // three word edges.
                    p.drawRect(QRect(k % 2 ? 3 : 191, 3 + 4 * k, 2, 6));
                }
            });
            return image;
        }();
        QTest::newRow("bars meeting at word edges") << sprite(200, [](QPainter &p) {
            // Columns 63 and 64, and 127 and 128, are neighbours in different words and have to be
            // joined. With the two bars across below, three regions result: column 0 alone, the
            // pair at 63, and the pair at 127 together with column 191.
            for (const int x : {0, 63, 64, 127, 128, 191})
                p.drawRect(QRect(x, 10, 1, 150));
            p.drawRect(QRect(60, 40, 10, 1));
            p.drawRect(QRect(120, 60, 80, 1));
        });
        for (const int percent : {45, 60, 75})
            QTest::addRow("noise, %d %%", percent) << [percent] {
                QImage image(197, 23, QImage::Format_ARGB32);
                std::mt19937 random{unsigned(percent)};
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, int(random() % 100) < percent ? qRgba(0, 0, 0, 255) : 0);
                return image;
            }();
    }
    void regionsAcrossWords()
    {
        QFETCH(QImage, picture);
        // Every region by a plain labelling, in the order of their first pixels.
        const int w = picture.width(), h = picture.height();
        // 0 means not yet visited. Region numbers start at 1, because a region is added to the
        // list before its size is taken as the label.
        std::vector<int> label(std::size_t(w * h), 0);
        std::vector<std::vector<std::pair<int, int>>> regions;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (qAlpha(picture.pixel(x, y)) < 128 || label[std::size_t(y * w + x)])
                    continue;
                regions.emplace_back();
                std::vector<std::pair<int, int>> stack{{x, y}};
                label[std::size_t(y * w + x)] = int(regions.size());
                while (!stack.empty()) {
                    const auto [px, py] = stack.back();
                    stack.pop_back();
                    regions.back().push_back({px, py});
                    // Neighbours share an edge. Pixels that touch at a corner stay in different
                    // regions, and the tracer must split them the same way for the counts to
                    // agree.
                    for (const auto &[nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}})
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && qAlpha(picture.pixel(nx, ny)) >= 128
                            && !label[std::size_t(ny * w + nx)]) {
                            // Labelled when pushed and not when popped, so that a pixel reached
                            // from two sides enters the stack once. Otherwise it would be counted
                            // twice, and the order by size could change.
                            label[std::size_t(ny * w + nx)] = int(regions.size());
                            stack.push_back({nx, ny});
                        }
                }
            }
        // The stable sort keeps regions of equal size in the order of their first pixels. Noise
        // gives many of the same size, and outline i can be held against region i only if the
        // tracer breaks ties in the same way.
        std::stable_sort(regions.begin(), regions.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
        TraceOptions options;
        options.tolerance = 0;
        const auto outlines = traceOutlines(picture, options);
        QCOMPARE(outlines.size(), regions.size());
        // Each pixel's centre must lie inside its own region's outline. Pixel (0, 0) is exempt,
        // because its corner may be cut.
        for (std::size_t i = 0; i < regions.size(); ++i)
            for (const auto &[x, y] : regions[i])
                QVERIFY2(polygons::inside(outlines[i], x + 0.5, y + 0.5) || (x == 0 && y == 0),
                         qPrintable(QStringLiteral("region %1, pixel %2, %3").arg(i).arg(x).arg(y)));
    }

    void nothingOpaque()
    {
        // A picture without opaque pixels gives an empty list and not one empty outline, so a
        // caller has to check before taking front().
        QVERIFY(traceOutlines(sprite(10, [](QPainter &) {}), TraceOptions{}).empty());
    }
};

QTEST_MAIN(TestTrace)
#include "test_trace.moc"
