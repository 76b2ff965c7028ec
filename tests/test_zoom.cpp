// SPDX-License-Identifier: MIT
// Zoom on the main window's canvas, through the keys and the wheel the user has: the picture
// point under the pointer stays there, a click stores the picture pixel it lands on, the
// overlay keeps its size on the screen, and 1:1 again is exactly the untouched canvas.
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "ui/CanvasZoom.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/ScreenCompare.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace PolygonColVar;

// Lets the test tables carry a ZoomLevel through addColumn and QFETCH.
Q_DECLARE_METATYPE(ZoomLevel)

namespace {

// The program with a picture of noise in a main window of 400 x 300.
struct ZoomedProgram {
    RunningProgram program;
    QImage picture;

    // The window is resized after the picture is set, because a new picture fits the window to
    // itself. The wait allows for a window system that resizes late.
    explicit ZoomedProgram(QSize size = {3000, 2000}) : picture(noisePicture(size))
    {
        main().picMain->SetPicture(picture);
        main().resize(400, 300);
        QTRY_COMPARE(main().size(), QSize(400, 300));
    }
    frmMain &main() { return program.main(); }
    PictureBox *canvas() { return main().picMain; }
    ScrollView *view() { return main().canvasView(); }
    QPoint scrolled() { return {view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value()}; }

    // The picture pixel that the canvas tells for a point of the view.
    QPoint trackedAt(QPointF inView)
    {
        const QPointF at = canvas()->mapFrom(view()->viewport(), inView);
        QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
        return {main().MouseX, main().MouseY};
    }
    // As the window system delivers it, so that it goes from the canvas to the view.
    void wheelAt(QPointF inView, int notches)
    {
        const QPointF at = canvas()->mapFrom(view()->viewport(), inView);
        QWheelEvent event(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(canvas(), &event);
    }
    void press(QKeyCombination key)
    {
        if (!main().isActiveWindow()) {
            main().activateWindow();
            QTRY_VERIFY(main().isActiveWindow());
        }
        QTest::keyClick(&main(), key.key(), key.keyboardModifiers());
    }
    QLabel *indicator() { return view()->viewport()->findChild<QLabel *>(QStringLiteral("zoomIndicator")); }
    // Clicks each corner at 1:1, adding a vertex before each but the first.
    void placeOutline(const QList<QPoint> &corners)
    {
        for (qsizetype i = 0; i < corners.size(); ++i) {
            if (i > 0)
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(corners[i]);
        }
    }
    QRgb shown(QPoint onCanvas) { return canvas()->grab(QRect(onCanvas, QSize(1, 1))).toImage().pixel(0, 0); }
};

// One number to a line. Blank lines, such as the one after the last line break, are skipped, and a
// carriage return is trimmed off. Text that is no number counts as 0.
std::vector<int> readCollisionFile(const QString &path)
{
    std::vector<int> values;
    for (const QByteArray &line : readFile(path).split('\n'))
        if (!line.trimmed().isEmpty())
            values.push_back(line.trimmed().toInt());
    return values;
}

const ZoomLevel Eight{8, 1};

} // namespace

class ZoomTest : public QObject
{
    Q_OBJECT

private slots:
    void wheelKeepsThePointUnderThePointer_data()
    {
        QTest::addColumn<int>("firstNotches");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<ZoomLevel>("level");
        QTest::newRow("in one notch") << 0 << 1 << QPointF(123, 77) << ZoomLevel{2, 1};
        QTest::newRow("in three notches at once") << 0 << 3 << QPointF(301, 201) << ZoomLevel{4, 1};
        QTest::newRow("in from 2x to 3x") << 1 << 1 << QPointF(57, 250) << ZoomLevel{3, 1};
        // Each notch is one step: five from 1:1 go through 2x, 3x, 4x and 6x to 8x, and one back
        // gives 6x.
        QTest::newRow("out from 8x") << 5 << -1 << QPointF(200, 150) << ZoomLevel{6, 1};
        QTest::newRow("out below 1:1") << 0 << -2 << QPointF(150, 100) << ZoomLevel{1, 3};
    }
    // Reads the picture pixel under the pointer, turns the wheel there and reads it again at the
    // same view point. Only the canvas and its scroll position may have changed.
    void wheelKeepsThePointUnderThePointer()
    {
        QFETCH(int, firstNotches);
        QFETCH(int, notches);
        QFETCH(QPointF, pointer);
        QFETCH(ZoomLevel, level);
        ZoomedProgram zoomed;
        const QSize window = zoomed.main().size();
        // Far from the picture's edges, so that the scroll bars have room to keep the point. At
        // 1/3, picture pixel (1350, 900) lies near (450, 300) on a canvas of about 1000 x 667, and
        // the view can still scroll to it.
        zoomed.view()->horizontalScrollBar()->setValue(1200);
        zoomed.view()->verticalScrollBar()->setValue(800);
        if (firstNotches)
            zoomed.wheelAt(pointer, firstNotches);
        // Read after the first notches, so that only the turn under test is measured.
        const QPoint before = zoomed.trackedAt(pointer);
        zoomed.wheelAt(pointer, notches);
        QCOMPARE(zoomed.canvas()->Zoom(), level);
        const QPoint after = zoomed.trackedAt(pointer);
        // Zoomed out, a screen pixel stands for several picture pixels: the one under its centre.
        const int within = level.out - 1;
        // Zoomed in, out is 1 and the pixel must be exactly the same. At 1/3 it may differ by 2
        // each way.
        QVERIFY2(std::abs(after.x() - before.x()) <= within && std::abs(after.y() - before.y()) <= within,
                 qPrintable(QStringLiteral("(%1, %2) became (%3, %4)").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        QCOMPARE(zoomed.main().size(), window);
    }

    // Each step's scroll is rounded to whole screen pixels; steps one after another about the
    // same pointer position must not add those roundings up: the picture point under the
    // pointer stays within half a screen pixel of where it was, at every step.
    void stepsAboutOnePointerDoNotDrift_data()
    {
        QTest::addColumn<ZoomLevel>("start");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QList<ZoomLevel>>("levels");
        const ZoomLevel one{1, 1}, third{1, 3}, three{3, 1};
        QTest::newRow("16x down to 2x") << ZoomLevel{16, 1} << QPoint(16008, 11207) << QPointF(23, 17)
                                        << QList<ZoomLevel>{{2, 1}};
        QTest::newRow("1:1 down to 1/16 and back") << one << QPoint(980, 685) << QPointF(21, 17)
                                                   << QList<ZoomLevel>{{1, 16}, one};
        QTest::newRow("1/3 to 3x and back, twice") << third << QPoint(313, 219) << QPointF(20, 15)
                                                   << QList<ZoomLevel>{three, third, three, third};
        QTest::newRow("32x down to 1/16, up to 1:1, between pixels")
            << ZoomLevel{32, 1} << QPoint(32011, 22417) << QPointF(30.5, 20.25) << QList<ZoomLevel>{{1, 16}, one};
    }
    void stepsAboutOnePointerDoNotDrift()
    {
        QFETCH(ZoomLevel, start);
        QFETCH(QPoint, scroll);
        QFETCH(QPointF, pointer);
        QFETCH(QList<ZoomLevel>, levels);
        // Small enough a window that 1/16 is as far as the wheel goes and still scrolls.
        ZoomedProgram zoomed({4000, 3000});
        zoomed.main().resize(200, 150);
        QTRY_COMPARE(zoomed.main().size(), QSize(200, 150));
        zoomed.main().zoom().zoomTo(start, {0, 0});
        zoomed.view()->horizontalScrollBar()->setValue(scroll.x());
        zoomed.view()->verticalScrollBar()->setValue(scroll.y());
        QCOMPARE(zoomed.scrolled(), scroll);
        const auto underPointer = [&] {
            const ZoomLevel level = zoomed.canvas()->Zoom();
            return (pointer - QPointF(zoomed.canvas()->pos())) * level.out / level.in;
        };
        const QPointF anchor = underPointer();
        for (const ZoomLevel target : levels) {
            while (zoomed.canvas()->Zoom() != target) {
                const ZoomLevel level = zoomed.canvas()->Zoom();
                zoomed.wheelAt(pointer, target.scale() > level.scale() ? 1 : -1);
                QVERIFY(zoomed.canvas()->Zoom() != level);
                const QPointF off = (underPointer() - anchor) * zoomed.canvas()->Zoom().scale();
                QVERIFY2(std::abs(off.x()) <= 0.5 + 1e-9 && std::abs(off.y()) <= 0.5 + 1e-9,
                         qPrintable(QStringLiteral("at %1/%2, %3, %4 screen pixels off")
                                        .arg(zoomed.canvas()->Zoom().in)
                                        .arg(zoomed.canvas()->Zoom().out)
                                        .arg(off.x())
                                        .arg(off.y())));
            }
        }
    }

    // The kept point is only for the same pointer over an unmoved view: after the view has
    // scrolled, or about another point, a step keeps what is under the pointer then.
    void stepsAfterScrollingOrMovingKeepThePointThen_data()
    {
        QTest::addColumn<QPoint>("scrolledBy");
        QTest::addColumn<QPointF>("movedTo");
        QTest::newRow("the view scrolled") << QPoint(37, -21) << QPointF(20, 15);
        QTest::newRow("the pointer moved") << QPoint() << QPointF(61, 40);
    }
    void stepsAfterScrollingOrMovingKeepThePointThen()
    {
        QFETCH(QPoint, scrolledBy);
        QFETCH(QPointF, movedTo);
        ZoomedProgram zoomed;
        const QPointF pointer(20, 15);
        zoomed.main().zoom().zoomTo(ZoomLevel{1, 3}, {0, 0});
        zoomed.view()->horizontalScrollBar()->setValue(313);
        zoomed.view()->verticalScrollBar()->setValue(219);
        zoomed.wheelAt(pointer, 1);
        QCOMPARE(zoomed.canvas()->Zoom(), (ZoomLevel{1, 2}));
        zoomed.view()->horizontalScrollBar()->setValue(zoomed.view()->horizontalScrollBar()->value() + scrolledBy.x());
        zoomed.view()->verticalScrollBar()->setValue(zoomed.view()->verticalScrollBar()->value() + scrolledBy.y());
        const auto underPointer = [&] {
            const ZoomLevel level = zoomed.canvas()->Zoom();
            return (movedTo - QPointF(zoomed.canvas()->pos())) * level.out / level.in;
        };
        const QPointF before = underPointer();
        zoomed.wheelAt(movedTo, 1);
        QCOMPARE(zoomed.canvas()->Zoom(), (ZoomLevel{1, 1}));
        const QPointF off = underPointer() - before;
        QVERIFY2(std::abs(off.x()) <= 0.5 && std::abs(off.y()) <= 0.5,
                 qPrintable(QStringLiteral("%1, %2 pixels off").arg(off.x()).arg(off.y())));
    }

    // What is seen is what is saved: the pixel whose square (or, zoomed out, whose screen
    // pixel's centre) the click lands on.
    void clickStoresThePictureUnderThePointer_data()
    {
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<QPoint>("onCanvas");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("8x, a square's top-left") << Eight << QPoint(8 * 1234, 8 * 567) << QPoint(1234, 567);
        QTest::newRow("8x, a square's bottom-right") << Eight << QPoint(8 * 1234 + 7, 8 * 567 + 7) << QPoint(1234, 567);
        QTest::newRow("8x, the next square") << Eight << QPoint(8 * 1234 + 8, 8 * 567 + 8) << QPoint(1235, 568);
        QTest::newRow("32x, the last pixel") << ZoomLevel{32, 1} << QPoint(32 * 3000 - 1, 32 * 2000 - 1) << QPoint(2999, 1999);
        QTest::newRow("3x") << ZoomLevel{3, 1} << QPoint(3 * 100 + 2, 3 * 50 + 1) << QPoint(100, 50);
        QTest::newRow("1/4: the centre of the screen pixel") << ZoomLevel{1, 4} << QPoint(300, 200) << QPoint(1202, 802);
        QTest::newRow("1/3") << ZoomLevel{1, 3} << QPoint(10, 20) << QPoint(31, 61);
    }
    void clickStoresThePictureUnderThePointer()
    {
        QFETCH(ZoomLevel, level);
        QFETCH(QPoint, onCanvas);
        QFETCH(QPoint, stored);
        ZoomedProgram zoomed;
        zoomed.main().zoom().zoomTo(level, {0, 0});
        QCOMPARE(zoomed.canvas()->Zoom(), level);
        zoomed.program.clickCanvasAt(onCanvas);
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), stored);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        const SeenMessage seen = clickAnsweringFileDialog(zoomed.program.tools().cmdSave, path);
        QCOMPARE(seen.text, QString());
        QCOMPARE(readCollisionFile(path), (std::vector<int>{0, stored.x(), stored.y()}));
    }

    // Zoomed out, a picture whose size leaves a remainder at the level shows a last column or
    // row that is partly past its edge; a click there is still a pixel of the picture: the one
    // under the screen pixel's centre, or the last one where the centre lies past the edge.
    void clickOnTheLastColumnOrRowStaysInThePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<QPoint>("onCanvas");
        QTest::addColumn<QPoint>("stored");
        // 3000 / 16 leaves 8: the last column's centre is at 3000.
        QTest::newRow("1/16, last column") << QSize(3000, 2000) << ZoomLevel{1, 16} << QPoint(187, 60) << QPoint(2999, 968);
        QTest::newRow("1/16, last row, no remainder") << QSize(3000, 2000) << ZoomLevel{1, 16} << QPoint(60, 124) << QPoint(968, 1992);
        // 3001 / 6 leaves 1 (centre at 3003, past it); 2003 / 6 leaves 5 (centre at 2001, within).
        QTest::newRow("1/6, corner") << QSize(3001, 2003) << ZoomLevel{1, 6} << QPoint(500, 333) << QPoint(3000, 2001);
        QTest::newRow("1/2, corner") << QSize(301, 201) << ZoomLevel{1, 2} << QPoint(150, 100) << QPoint(300, 200);
        QTest::newRow("1/3, last column") << QSize(100, 80) << ZoomLevel{1, 3} << QPoint(33, 26) << QPoint(99, 79);
        QTest::newRow("1/16, the widest picture, 4 rows") << QSize(32767, 4) << ZoomLevel{1, 16} << QPoint(2047, 0) << QPoint(32760, 3);
        QTest::newRow("1/16, a picture of one pixel") << QSize(1, 1) << ZoomLevel{1, 16} << QPoint(0, 0) << QPoint(0, 0);
    }
    void clickOnTheLastColumnOrRowStaysInThePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(ZoomLevel, level);
        QFETCH(QPoint, onCanvas);
        QFETCH(QPoint, stored);
        ZoomedProgram zoomed(picture);
        zoomed.main().zoom().zoomTo(level, {0, 0});
        QCOMPARE(zoomed.canvas()->Zoom(), level);
        const QSize canvas = zoomed.canvas()->size();
        QVERIFY(onCanvas.x() < canvas.width() && onCanvas.y() < canvas.height());
        QVERIFY(onCanvas.x() == canvas.width() - 1 || onCanvas.y() == canvas.height() - 1);
        zoomed.program.clickCanvasAt(onCanvas);
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), stored);
        QVERIFY(QRect(QPoint(), picture).contains(stored));
    }

    // At a scale of 1.5 a canvas of an odd width or height ends in the middle of a screen pixel,
    // whose pointer position is a third of a canvas pixel before the edge: that screen pixel
    // shows the picture, and a click on it places the vertex.
    void clickOnTheLastPartScreenPixel_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("1/3 of 601 x 403") << QSize(601, 403) << ZoomLevel{1, 3} << QPoint(600, 402);
        QTest::newRow("3x of 101 x 67") << QSize(101, 67) << ZoomLevel{3, 1} << QPoint(100, 66);
    }
    void clickOnTheLastPartScreenPixel()
    {
        QFETCH(QSize, picture);
        QFETCH(ZoomLevel, level);
        QFETCH(QPoint, stored);
        ZoomedProgram zoomed(picture);
        zoomed.main().zoom().zoomTo(level, {0, 0});
        // Through the window, which finds the widget under the pointer as the window system's
        // events have it found.
        PictureBox *canvas = zoomed.canvas();
        const QPointF at = QPointF(canvas->width(), canvas->height()) - QPointF(1, 1) / 3;
        const QPointF inWindow = canvas->mapTo(&zoomed.main(), at), global = canvas->mapToGlobal(at);
        QWindow *window = zoomed.main().windowHandle();
        qt_handleMouseEvent(window, inWindow, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, 1);
        qt_handleMouseEvent(window, inWindow, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, 2);
        qt_handleMouseEvent(window, inWindow, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, 3);
        QCoreApplication::processEvents();
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), stored);
    }

    // Markers of radius 3 and one-pixel lines on the screen at every level, centred on the
    // vertex's square, so the pixel aimed at still shows; zoomed in, each picture pixel a
    // square of its own colour.
    void overlayKeepsItsSizeOnTheScreen_data()
    {
        QTest::addColumn<ZoomLevel>("level");
        QTest::newRow("2x") << ZoomLevel{2, 1};
        QTest::newRow("8x") << Eight;
        QTest::newRow("32x") << ZoomLevel{32, 1};
        QTest::newRow("1/2") << ZoomLevel{1, 2};
        QTest::newRow("1/6") << ZoomLevel{1, 6};
    }
    void overlayKeepsItsSizeOnTheScreen()
    {
        QFETCH(ZoomLevel, level);
        ZoomedProgram zoomed({600, 400});
        ZoomedProgram &z = zoomed;
        const QPoint vertex(301, 203), other(301, 303);
        z.program.clickCanvasAt(vertex);
        QTest::mouseClick(z.program.tools().cmdAddVertex, Qt::LeftButton);
        z.program.clickCanvasAt(other);
        z.main().zoom().zoomTo(level, {0, 0});
        const QPoint centre(int(level.centreOnScreen(vertex.x())), int(level.centreOnScreen(vertex.y())));
        const QRgb red = qRgb(255, 0, 0);
        for (const QPoint ring : {QPoint(3, 0), QPoint(-3, 0), QPoint(0, -3), QPoint(2, 2), QPoint(-2, -2)})
            QCOMPARE(z.shown(centre + ring), red);
        // The edge down to the other vertex, one pixel wide.
        QCOMPARE(z.shown(centre + QPoint(0, 5)), red);
        for (const QPoint off : {QPoint(1, 5), QPoint(-1, 5), QPoint(5, 0), QPoint(-4, 0), QPoint(1, -1), QPoint(4, 4)})
            QVERIFY2(z.shown(centre + off) != red, qPrintable(QStringLiteral("(%1, %2)").arg(off.x()).arg(off.y())));
        if (level.in >= 8) {
            // A corner of the vertex's square, away from the marker, and the square beside it.
            const QPoint square = vertex * level.in;
            QCOMPARE(z.shown(square), z.picture.pixel(vertex) | 0xff000000u);
            QCOMPARE(z.shown(square + QPoint(level.in - 1, level.in - 1)), z.picture.pixel(vertex) | 0xff000000u);
            QCOMPARE(z.shown(square - QPoint(1, 0)), z.picture.pixel(vertex - QPoint(1, 0)) | 0xff000000u);
        }
    }

    // A zoomed canvas repaints only what its drawing changed: the screen must then show what
    // painting it all afresh shows, after clicks, long edges, undo and scrolling.
    void screenShowsWhatAFullRepaintWouldWhenZoomed_data()
    {
        QTest::addColumn<ZoomLevel>("level");
        QTest::newRow("3x") << ZoomLevel{3, 1};
        QTest::newRow("8x") << Eight;
        QTest::newRow("32x") << ZoomLevel{32, 1};
        QTest::newRow("1/3") << ZoomLevel{1, 3};
    }
    void screenShowsWhatAFullRepaintWouldWhenZoomed()
    {
        QFETCH(ZoomLevel, level);
        ZoomedProgram zoomed({900, 600});
        frmMain &main = zoomed.main();
        if (main.devicePixelRatioF() != 1)
            QSKIP("the offscreen screen's grab of a window is compared at scale 1 only");
        zoomed.placeOutline({{400, 300}, {410, 305}, {890, 590}, {405, 296}});
        const QPoint middle(int(level.centreOnScreen(404)), int(level.centreOnScreen(301)));
        main.zoom().zoomTo(level, QPointF(zoomed.view()->viewport()->rect().center()));
        zoomed.view()->scrollToShow(middle, QRectF(zoomed.view()->viewport()->rect()).center());
        // The level's box is a window of its own above the canvas.
        zoomed.indicator()->hide();
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        const auto onScreen = [&](QPoint pixel) {
            return QPoint(int(level.centreOnScreen(pixel.x())), int(level.centreOnScreen(pixel.y())));
        };
        Outline.select(1);
        for (const QPoint to : {QPoint(407, 303), QPoint(402, 299), QPoint(100, 50)}) {
            zoomed.program.clickCanvasAt(onScreen(to));
            // Zoomed out, the pixel under the centre of the screen pixel that shows this one.
            const QPoint stored(int(level.pictureAt(onScreen(to).x())), int(level.pictureAt(onScreen(to).y())));
            QCOMPARE(QPoint(Outline.Vertices()[1].X, Outline.Vertices()[1].Y), level.out > 1 ? stored : to);
            QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        }
        zoomed.press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        zoomed.view()->horizontalScrollBar()->setValue(zoomed.view()->horizontalScrollBar()->value() + 37);
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
    }

    // Whatever order zooming in, out, back to 1:1, clicks and undo come in, the screen shows
    // what a fresh canvas at that level shows once given the picture and the whole outline:
    // the canvas keeps nothing of an earlier level that the screen could still show.
    void screenIsAFreshCanvasAfterZoomingAndClicking_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("in, click, back, click") << QStringList{"8x", "click", "1:1", "click"};
        QTest::newRow("in, back, click") << QStringList{"8x", "1:1", "click"};
        QTest::newRow("click, in, back, click") << QStringList{"click", "8x", "1:1", "click"};
        QTest::newRow("in, click, back") << QStringList{"8x", "click", "1:1"};
        QTest::newRow("in, click, out, click, back, click")
            << QStringList{"8x", "click", "1/3", "click", "1:1", "click"};
        QTest::newRow("out, click, back, click") << QStringList{"1/3", "click", "1:1", "click"};
        QTest::newRow("in, click, undo, back, click") << QStringList{"8x", "click", "undo", "1:1", "click"};
        QTest::newRow("in and back twice, clicking")
            << QStringList{"8x", "click", "1:1", "click", "32x", "click", "1:1", "click"};
    }
    void screenIsAFreshCanvasAfterZoomingAndClicking()
    {
        QFETCH(QStringList, steps);
        ZoomedProgram zoomed({900, 600});
        frmMain &main = zoomed.main();
        if (main.devicePixelRatioF() != 1)
            QSKIP("the offscreen screen's grab of a window is compared at scale 1 only");
        zoomed.placeOutline({{400, 300}, {430, 305}, {420, 340}, {380, 320}});
        Outline.select(1);
        const QPoint middle(404, 311);
        const QList<QPoint> places = {{407, 303}, {395, 330}, {440, 290}, {410, 315}};
        const QMap<QString, ZoomLevel> levels = {{"8x", Eight}, {"32x", ZoomLevel{32, 1}}, {"1/3", ZoomLevel{1, 3}}};
        qsizetype clicks = 0;
        for (const QString &step : steps) {
            const ZoomLevel level = zoomed.canvas()->Zoom();
            const QPointF viewMiddle = QRectF(zoomed.view()->viewport()->rect()).center();
            if (step == "click") {
                const QPoint to = places[clicks++ % places.size()];
                zoomed.program.clickCanvasAt(QPoint(int(level.centreOnScreen(to.x())), int(level.centreOnScreen(to.y()))));
            } else if (step == "undo") {
                zoomed.press(QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
            } else {
                if (step == "1:1")
                    zoomed.press(QKeyCombination(Qt::ControlModifier, Qt::Key_0));
                else
                    main.zoom().zoomTo(levels.value(step), viewMiddle);
                const ZoomLevel now = zoomed.canvas()->Zoom();
                zoomed.view()->scrollToShow(QPointF(now.centreOnScreen(middle.x()), now.centreOnScreen(middle.y())),
                                            viewMiddle);
                // The level's box is a window of its own above the canvas.
                zoomed.indicator()->hide();
            }
            QTRY_COMPARE(screenAgainstFreshCanvas(main, Outline.Vertices(), Outline.LastVertex()), QString());
        }
    }

    void oneToOneAgainIsTheUntouchedCanvas()
    {
        ZoomedProgram zoomed({600, 400});
        const QList<QPoint> corners{{20, 30}, {580, 40}, {500, 390}, {7, 300}};
        for (qsizetype i = 0; i < corners.size(); ++i) {
            if (i > 0)
                QTest::mouseClick(zoomed.program.tools().cmdAddVertex, Qt::LeftButton);
            zoomed.program.clickCanvasAt(corners[i]);
        }
        QTRY_VERIFY(!zoomed.canvas()->grab().isNull());
        const QImage untouched = zoomed.canvas()->grab().toImage();
        const QSize size = zoomed.canvas()->size();
        for (const ZoomLevel level : {ZoomLevel{8, 1}, ZoomLevel{1, 2}, ZoomLevel{32, 1}, ZoomLevel{1, 1}})
            zoomed.main().zoom().zoomTo(level, {100, 100});
        QCOMPARE(zoomed.canvas()->size(), size);
        QCOMPARE(zoomed.canvas()->grab().toImage(), untouched);
        // And a click there is the click of a canvas that never zoomed.
        Outline.select(1);
        zoomed.program.clickCanvasAt({333, 222});
        QCOMPARE(QPoint(Outline.Vertices()[1].X, Outline.Vertices()[1].Y), QPoint(333, 222));
    }

    // What is drawn while zoomed is the canvas's drawing at 1:1 too, whichever levels it went
    // through, and a picture loaded then shows it as a click at 1:1 would have left it.
    void clicksWhileZoomedShowAtOneToOne_data()
    {
        QTest::addColumn<bool>("loadAfter");
        QTest::newRow("back to 1:1 by Ctrl+0") << false;
        QTest::newRow("back to 1:1 by a new picture") << true;
    }
    void clicksWhileZoomedShowAtOneToOne()
    {
        QFETCH(bool, loadAfter);
        const QList<QPoint> corners{{20, 30}, {580, 40}, {500, 390}};
        const QPoint moved(333, 222);
        const auto outline = [&](ZoomedProgram &zoomed) {
            for (qsizetype i = 0; i < corners.size(); ++i) {
                if (i > 0)
                    QTest::mouseClick(zoomed.program.tools().cmdAddVertex, Qt::LeftButton);
                zoomed.program.clickCanvasAt(corners[i]);
            }
            Outline.select(1);
        };
        QImage zoomedThenBack;
        {
            ZoomedProgram zoomed({600, 400});
            outline(zoomed);
            zoomed.main().zoom().zoomTo(Eight, {50, 50});
            zoomed.program.clickCanvasAt(QPoint(int(Eight.centreOnScreen(moved.x())), int(Eight.centreOnScreen(moved.y()))));
            zoomed.main().zoom().zoomTo(ZoomLevel{4, 1}, {50, 50});
            if (loadAfter)
                zoomed.canvas()->SetPicture(zoomed.picture);
            else
                zoomed.press(QKeyCombination(Qt::ControlModifier, Qt::Key_0));
            QCOMPARE(zoomed.canvas()->Zoom(), (ZoomLevel{1, 1}));
            zoomedThenBack = zoomed.canvas()->grab().toImage();
        }
        ZoomedProgram never({600, 400});
        outline(never);
        never.program.clickCanvasAt(moved);
        QCOMPARE(zoomedThenBack, never.canvas()->grab().toImage());
    }

    void keysStepWithinTheLevels_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<ZoomLevel>("level");
        QTest::addColumn<QString>("shown");
        const QKeyCombination plus(Qt::ControlModifier, Qt::Key_Plus), equal(Qt::ControlModifier, Qt::Key_Equal),
            minus(Qt::ControlModifier, Qt::Key_Minus), zero(Qt::ControlModifier, Qt::Key_0),
            nine(Qt::ControlModifier, Qt::Key_9);
        const QSize large(3000, 2000), small(100, 80);
        QTest::newRow("Ctrl+Plus") << large << QList{plus} << ZoomLevel{2, 1} << "200%";
        QTest::newRow("Ctrl+=") << large << QList{equal, equal} << ZoomLevel{3, 1} << "300%";
        // Nine steps reach 32x; the other presses must change nothing.
        QTest::newRow("up to 32x and no further") << large << QList<QKeyCombination>(20, plus) << ZoomLevel{32, 1} << "3200%";
        QTest::newRow("Ctrl+Minus") << large << QList{minus} << ZoomLevel{1, 2} << "1/2";
        // At 1/8 the picture is 375 x 250 and fits the window of 400 x 300; at 1/6 it would be 500
        // wide.
        QTest::newRow("down to where the picture fits") << large << QList<QKeyCombination>(10, minus) << ZoomLevel{1, 8} << "1/8";
        QTest::newRow("Ctrl+9 fits the picture") << large << QList{plus, nine} << ZoomLevel{1, 8} << "1/8";
        QTest::newRow("Ctrl+0 back to 1:1") << large << QList{minus, minus, zero} << ZoomLevel{1, 1} << "100%";
        // The picture fits already, so 1:1 is its lowest level.
        QTest::newRow("a small picture: no lower than 1:1") << small << QList{minus} << ZoomLevel{1, 1} << "100%";
        QTest::newRow("a small picture: fitting is 1:1") << small << QList{plus, plus, nine} << ZoomLevel{1, 1} << "100%";
    }
    void keysStepWithinTheLevels()
    {
        QFETCH(QSize, picture);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(ZoomLevel, level);
        QFETCH(QString, shown);
        ZoomedProgram zoomed(picture);
        // Taken before the first key, to show that zooming leaves both windows and the caption as
        // they were.
        const QSize window = zoomed.main().size(), tools = zoomed.program.tools().size();
        const QString caption = zoomed.main().windowTitle();
        for (const QKeyCombination key : keys)
            zoomed.press(key);
        QCOMPARE(zoomed.canvas()->Zoom(), level);
        QCOMPARE(zoomed.main().size(), window);
        QCOMPARE(zoomed.program.tools().size(), tools);
        QCOMPARE(zoomed.main().windowTitle(), caption);
        // Checked before the wait below, which ends only once the indicator has gone.
        QVERIFY(zoomed.indicator()->isVisible());
        QCOMPARE(zoomed.indicator()->text(), shown);
        // Briefly.
        QTRY_VERIFY(!zoomed.indicator()->isVisible());
        const QSize onScreen = zoomed.canvas()->size();
        // At 1/8 the canvas must be 375 x 250, at 32x 96000 x 64000.
        QCOMPARE(onScreen, QSize(int(level.onScreen(picture.width())), int(level.onScreen(picture.height()))));
        // Fitted, the whole canvas is in view without scrolling.
        if (keys.last().key() == Qt::Key_9)
            QVERIFY(zoomed.view()->viewport()->rect().contains(zoomed.canvas()->geometry()));
    }

    // A new picture shows at 1:1, and the window is fitted to it as ever.
    void aNewPictureShowsOneToOne()
    {
        ZoomedProgram zoomed;
        zoomed.main().zoom().zoomTo(Eight, {0, 0});
        zoomed.canvas()->SetPicture(noisePicture({300, 200}));
        QCOMPARE(zoomed.canvas()->Zoom(), (ZoomLevel{1, 1}));
        QCOMPARE(zoomed.canvas()->size(), QSize(300, 200));
        QCOMPARE(zoomed.canvas()->layer().size(), QSize(300, 200));
    }
};

QUORVANE_TEST_MAIN(ZoomTest)
#include "test_zoom.moc"
