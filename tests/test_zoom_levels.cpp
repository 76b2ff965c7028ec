// SPDX-License-Identifier: MIT
// The zoom steps and the mapping between picture pixels and screen pixels at each of them.
#include "toolkit/ZoomLevels.h"

#include <QTest>

// Lets the test tables carry a ZoomLevel through addColumn and QFETCH.
Q_DECLARE_METATYPE(ZoomLevel)

namespace {

// The first number is the screen pixels to a picture pixel, the second the picture pixels to a
// screen pixel. One of the two is 1 in each level here.
const ZoomLevel Eighth{1, 8}, Quarter{1, 4}, Third{1, 3}, Half{1, 2}, One{1, 1}, Twice{2, 1}, Thrice{3, 1},
    Eight{8, 1}, TwentyFour{24, 1}, ThirtyTwo{32, 1}, Sixteenth{1, 16}, Twelfth{1, 12};

} // namespace

class ZoomLevelsTest : public QObject
{
    Q_OBJECT

private slots:
    void stepsUpAndDown_data()
    {
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<ZoomLevel>("lowest");
        QTest::addColumn<ZoomLevel>("up");
        QTest::addColumn<ZoomLevel>("down");
        QTest::newRow("1:1") << One << Sixteenth << Twice << Half;
        QTest::newRow("2x") << Twice << Sixteenth << Thrice << One;
        QTest::newRow("1/3") << Third << Sixteenth << Half << Quarter;
        QTest::newRow("24x") << TwentyFour << Sixteenth << ThirtyTwo << ZoomLevel{16, 1};
        QTest::newRow("32x stays the largest") << ThirtyTwo << Sixteenth << ThirtyTwo << TwentyFour;
        QTest::newRow("1/16 stays the smallest") << Sixteenth << Sixteenth << Twelfth << Sixteenth;
        QTest::newRow("down stops at the lowest") << Quarter << Quarter << Third << Quarter;
        QTest::newRow("down stops at 1:1 when it fits") << One << One << Twice << One;
        // The level can lie below the lowest, as 1/8 does under 1/4. Stepping down then stays
        // where it is instead of jumping up to the lowest.
        QTest::newRow("below the lowest, down never goes up") << Eighth << Quarter << ZoomLevel{1, 6} << Eighth;
    }
    // The lowest level bounds only the step down; larger() does not take it.
    void stepsUpAndDown()
    {
        QFETCH(ZoomLevel, level);
        QFETCH(ZoomLevel, lowest);
        QFETCH(ZoomLevel, up);
        QFETCH(ZoomLevel, down);
        QCOMPARE(ZoomLevels::larger(level), up);
        QCOMPARE(ZoomLevels::smaller(level, lowest), down);
    }

    // Climbs from 1/16 to the top, noting each scale, then goes down again and must meet the same
    // scales in reverse.
    void everyStepOnce()
    {
        ZoomLevel level = Sixteenth;
        QList<double> scales{level.scale()};
        // The largest level returns itself, which ends the climb.
        while (ZoomLevels::larger(level) != level) {
            level = ZoomLevels::larger(level);
            scales << level.scale();
        }
        const QList<double> expected{1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
        QCOMPARE(scales, expected);
        for (;;) {
            const ZoomLevel down = ZoomLevels::smaller(level, Sixteenth);
            if (down == level)
                break;
            // Finding the scale by exact comparison works because the list was filled by the same
            // scale(). From 24x, at index 15, the step down must give index 14, which is 16x. The
            // lowest level, at index 0, has already left the loop.
            QCOMPARE(down.scale(), scales[scales.indexOf(level.scale()) - 1]);
            level = down;
        }
        QCOMPARE(level, Sixteenth);
    }

    void fitting_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<ZoomLevel>("level");
        QTest::newRow("fits at 1:1: no larger") << QSize(100, 80) << QSize(800, 600) << One;
        QTest::newRow("exactly the room") << QSize(800, 600) << QSize(800, 600) << One;
        // A picture too large by one pixel gets the next whole step, not a scale in between.
        QTest::newRow("one pixel too wide") << QSize(801, 600) << QSize(800, 600) << Half;
        QTest::newRow("twice the room") << QSize(1600, 1200) << QSize(800, 600) << Half;
        // At 1/3, 1801 rows need 600.33 screen pixels, which counts as 601 and is over the room of
        // 600.
        QTest::newRow("the height decides") << QSize(100, 1801) << QSize(800, 600) << Quarter;
        QTest::newRow("a part pixel counts") << QSize(2401, 600) << QSize(800, 600) << Quarter;
        QTest::newRow("4096x3072") << QSize(4096, 3072) << QSize(800, 600) << ZoomLevel{1, 6};
        // Even 1/16 leaves it 6250 wide; the smallest level is given although the picture does not
        // fit.
        QTest::newRow("too large for 1/16") << QSize(100000, 10) << QSize(800, 600) << Sixteenth;
    }
    void fitting()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, room);
        QFETCH(ZoomLevel, level);
        QCOMPARE(ZoomLevels::fitting(picture.width(), picture.height(), room.width(), room.height()), level);
    }

    // Zoomed in, a picture pixel is a square of screen pixels with its vertex in the middle;
    // zoomed out, a screen pixel stands for a block of picture pixels.
    void vertexOnTheScreen_data()
    {
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<int>("pixel");
        QTest::addColumn<int>("centre");
        QTest::newRow("1:1") << One << 10 << 10;
        QTest::newRow("2x") << Twice << 10 << 21;
        QTest::newRow("3x") << Thrice << 10 << 31;
        QTest::newRow("8x") << Eight << 10 << 84;
        QTest::newRow("32x, pixel 0") << ThirtyTwo << 0 << 16;
        // -1 * 8 + 4 = -4: points left of the picture follow the same rule.
        QTest::newRow("8x, left of the picture") << Eight << -1 << -4;
        QTest::newRow("1/4, first of four") << Quarter << 8 << 2;
        QTest::newRow("1/4, last of four") << Quarter << 11 << 2;
        // The division rounds down, not towards zero, so pixel -1 does not fall into screen pixel
        // 0.
        QTest::newRow("1/3, left of the picture") << Third << -1 << -1;
    }
    // The way back is checked only where out is 1. At 1/4, pixel 8 shows in screen pixel 2, but
    // that one's centre is pixel 10.
    void vertexOnTheScreen()
    {
        QFETCH(ZoomLevel, level);
        QFETCH(int, pixel);
        QFETCH(int, centre);
        QCOMPARE(level.centreOnScreen(pixel), centre);
        // Zoomed in, the pointer on that screen pixel is over the same picture pixel.
        if (level.out == 1)
            QCOMPARE(level.pictureAt(double(centre)), pixel);
    }

    void pictureUnderThePointer_data()
    {
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<double>("screen");
        QTest::addColumn<int>("pixel");
        QTest::newRow("8x, a square's first pixel") << Eight << 80.0 << 10;
        QTest::newRow("8x, a square's last pixel, between pixels") << Eight << 87.5 << 10;
        QTest::newRow("8x, the next square") << Eight << 88.0 << 11;
        // Also rounded down: -0.5 gives -1, so a pointer just outside is not taken for pixel 0.
        QTest::newRow("8x, just left of the picture") << Eight << -0.5 << -1;
        QTest::newRow("3x") << Thrice << 5.99 << 1;
        QTest::newRow("1/4: the centre of screen pixel 2") << Quarter << 2.0 << 10;
        // The part of a screen pixel is dropped first: 2.75 counts as 2, and its centre, 2.5 * 4,
        // is 10.
        QTest::newRow("1/4: anywhere in that screen pixel") << Quarter << 2.75 << 10;
        QTest::newRow("1/3") << Third << 5.5 << 16;
        QTest::newRow("1/16") << Sixteenth << 1.0 << 24;
    }
    void pictureUnderThePointer()
    {
        QFETCH(ZoomLevel, level);
        QFETCH(double, screen);
        QFETCH(int, pixel);
        QCOMPARE(level.pictureAt(screen), pixel);
    }

    // Part pixels are rounded up, so that the last picture pixels keep a place: 4097 / 4 gives
    // 1025, and 2 pixels at 1/3 still give 1.
    void lengthsOnTheScreen()
    {
        QCOMPARE(Eight.onScreen(4096), 32768);
        QCOMPARE(Quarter.onScreen(4096), 1024);
        QCOMPARE(Quarter.onScreen(4097), 1025);
        QCOMPARE(Third.onScreen(2), 1);
    }
};

// The tests are arithmetic on values, so no application object is needed.
QTEST_APPLESS_MAIN(ZoomLevelsTest)
#include "test_zoom_levels.moc"
