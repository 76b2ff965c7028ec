// SPDX-License-Identifier: MIT
// A picture larger than the main window scrolls inside it: every wheel scrolls the way it
// points, positions stay pixels of the picture wherever it is scrolled to, and a click
// repaints only what can be seen.
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "support/PaintWatch.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QPaintEvent>
#include <QScrollArea>
#include <QBackingStore>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

using namespace PolygonColVar;

namespace {

// The program with a 3000 x 2000 picture in a 400 x 300 main window.
struct ScrolledProgram {
    RunningProgram program;
    QScrollArea *view = nullptr;

    explicit ScrolledProgram(QSize picture = {3000, 2000})
    {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::white);
        program.main().picMain->SetPicture(image);
        program.main().resize(400, 300);
        view = program.main().findChild<QScrollArea *>();
        QTRY_VERIFY(view->horizontalScrollBar()->isVisible() && view->verticalScrollBar()->isVisible());
    }
    QPoint scrolled() const { return {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()}; }
    void scrollTo(QPoint at)
    {
        view->horizontalScrollBar()->setValue(at.x());
        view->verticalScrollBar()->setValue(at.y());
        QCOMPARE(scrolled(), at);
    }
};

} // namespace

class ScrollingTest : public QObject
{
    Q_OBJECT

private slots:
    void everyWheelScrollsTheWayItPoints_data()
    {
        QTest::addColumn<QPoint>("wheel");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("steps"); // in wheel notches, across and down
        QTest::newRow("wheel down") << QPoint(0, -120) << false << QPoint(0, 1);
        QTest::newRow("wheel up") << QPoint(0, 120) << false << QPoint(0, -1);
        QTest::newRow("horizontal wheel right") << QPoint(-120, 0) << false << QPoint(1, 0);
        QTest::newRow("horizontal wheel left") << QPoint(120, 0) << false << QPoint(-1, 0);
        QTest::newRow("Shift and wheel down: right") << QPoint(0, -120) << true << QPoint(1, 0);
        QTest::newRow("Shift and wheel up: left") << QPoint(0, 120) << true << QPoint(-1, 0);
        QTest::newRow("Shift and horizontal wheel") << QPoint(-120, 0) << true << QPoint(1, 0);
    }
    void everyWheelScrollsTheWayItPoints()
    {
        QFETCH(QPoint, wheel);
        QFETCH(bool, shift);
        QFETCH(QPoint, steps);
        ScrolledProgram scrolled;
        const QPoint start(500, 500);
        scrolled.scrollTo(start);
        PictureBox *canvas = scrolled.program.main().picMain;
        // Over the canvas, which must leave the wheel to the view around it. (Qt passes a wheel
        // event on to the parents only when it comes from the window system, and sendEvent
        // would say it does not.)
        const QPointF at = canvas->mapFrom(scrolled.view->viewport(), QPointF(100, 100));
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), wheel, Qt::NoButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(canvas, &event);

        const int notch = QApplication::wheelScrollLines();
        const QPoint moved = scrolled.scrolled() - start;
        QCOMPARE(moved, QPoint(steps.x() * notch * scrolled.view->horizontalScrollBar()->singleStep(),
                               steps.y() * notch * scrolled.view->verticalScrollBar()->singleStep()));
    }

    // As the window system delivers the pointer: to the window, at a position in it that may
    // fall between pixels (it does at a scale factor of 2). Halves go to even on the picture.
    void positionOverThePictureIsExactWhereverScrolled_data()
    {
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPointF>("inWindow");
        QTest::addColumn<QPoint>("tracked");
        QTest::newRow("not scrolled, 10.5 and 11.5") << QPoint(0, 0) << QPointF(10.5, 11.5) << QPoint(10, 12);
        QTest::newRow("not scrolled, 100.5 and 101.5") << QPoint(0, 0) << QPointF(100.5, 101.5) << QPoint(100, 102);
        QTest::newRow("scrolled, 137.5 and 70.5") << QPoint(37, 50) << QPointF(100.5, 20.5) << QPoint(138, 70);
        QTest::newRow("scrolled by one, 3.5") << QPoint(1, 1) << QPointF(2.5, 2.5) << QPoint(4, 4);
        QTest::newRow("scrolled, not halves") << QPoint(1000, 1500) << QPointF(0.25, 0.75) << QPoint(1000, 1501);
        QTest::newRow("scrolled to the end") << QPoint(-1, -1) << QPointF(-0.75, -0.75) << QPoint(2999, 1999);
    }
    void positionOverThePictureIsExactWhereverScrolled()
    {
        QFETCH(QPoint, scroll);
        QFETCH(QPointF, inWindow);
        QFETCH(QPoint, tracked);
        ScrolledProgram scrolled;
        frmMain &main = scrolled.program.main();
        QWidget *viewport = scrolled.view->viewport();
        if (scroll == QPoint(-1, -1)) {
            scrolled.scrollTo({scrolled.view->horizontalScrollBar()->maximum(), scrolled.view->verticalScrollBar()->maximum()});
            inWindow += QPointF(viewport->mapTo(&main, QPoint(viewport->width(), viewport->height())));
        } else {
            scrolled.scrollTo(scroll);
        }
        QMouseEvent move(QEvent::MouseMove, inWindow, inWindow, main.mapToGlobal(inWindow), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(main.windowHandle(), &move);
        QCOMPARE(QPoint(main.MouseX, main.MouseY), tracked);
    }

    // Qt clips a repaint to the part of the canvas that the view shows, however much of the
    // picture the outline covers.
    void clickRepaintsOnlyWhatCanBeSeen()
    {
        ScrolledProgram scrolled({4000, 3000});
        RunningProgram &program = scrolled.program;
        PictureBox *canvas = program.main().picMain;
        const QList<QPoint> corners{{0, 0}, {3999, 0}, {3999, 2999}, {0, 2999}};
        for (qsizetype i = 0; i < corners.size(); ++i) {
            if (i > 0)
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(corners[i]);
        }
        scrolled.scrollTo({1500, 1000});
        QTest::qWait(50);

        PaintWatch watch(canvas);
        QRegion &painted = watch.painted;
        Outline.select(0);
        program.clickCanvasAt({1700, 1100}); // moves vertex 0 into view: every edge changes
        QTRY_VERIFY(!painted.isEmpty());
        watch.stop();
        const QRect seen(canvas->mapFrom(scrolled.view->viewport(), QPoint(0, 0)), scrolled.view->viewport()->size());
        QCOMPARE(seen.topLeft(), QPoint(1500, 1000));
        QVERIFY(seen.contains(painted.boundingRect()));
        QCOMPARE(shown(canvas, {1703, 1100}), qRgb(255, 0, 0));
    }

    // A wheel step moves what the window already shows and paints only the strip it brings into
    // view: repainting the whole view cost several times as much on a large window.
    void wheelStepPaintsOnlyTheStripItShows_data()
    {
        QTest::addColumn<QPoint>("wheel");
        QTest::addColumn<QPoint>("steps"); // in wheel notches, across and down
        QTest::newRow("down") << QPoint(0, -120) << QPoint(0, 1);
        QTest::newRow("up") << QPoint(0, 120) << QPoint(0, -1);
        QTest::newRow("right") << QPoint(-120, 0) << QPoint(1, 0);
        QTest::newRow("left") << QPoint(120, 0) << QPoint(-1, 0);
    }
    void wheelStepPaintsOnlyTheStripItShows()
    {
        QFETCH(QPoint, wheel);
        QFETCH(QPoint, steps);
        ScrolledProgram scrolled;
        PictureBox *canvas = scrolled.program.main().picMain;
        QImage picture(canvas->size(), QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x ^ y) >> 3 & 0xff));
        canvas->SetPicture(picture);
        scrolled.scrollTo({1000, 1000});
        QWidget *viewport = scrolled.view->viewport();
        // What the window shows, as its backing store holds it.
        const auto shows = [&](QPoint scrolledTo) {
            QWidget *window = viewport->window();
            QImage held = window->backingStore()->handle()->toImage();
            held.setDevicePixelRatio(1);
            const QRect inWindow(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
            return held.copy(inWindow).convertToFormat(QImage::Format_RGB32) == picture.copy(QRect(scrolledTo, viewport->size()));
        };
        QTRY_VERIFY(shows({1000, 1000}));

        PaintWatch watch(canvas);
        const QPointF at = canvas->mapFrom(viewport, QPointF(100, 100));
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), wheel, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(canvas, &event);
        const QPoint moved = scrolled.scrolled() - QPoint(1000, 1000);
        QCOMPARE(moved, QPoint(steps.x() * QApplication::wheelScrollLines() * scrolled.view->horizontalScrollBar()->singleStep(),
                               steps.y() * QApplication::wheelScrollLines() * scrolled.view->verticalScrollBar()->singleStep()));
        QTRY_VERIFY(shows(scrolled.scrolled()));
        watch.stop();
        // Qt 6.4's Wayland backing store cannot move its pixels: Qt paints the whole view again.
        if (QGuiApplication::platformName() == QLatin1String("wayland"))
            QSKIP("the platform's backing store does not scroll");
        const QRect seen(scrolled.scrolled(), viewport->size());
        const QRegion strip = QRegion(seen) - seen.translated(-moved);
        QCOMPARE(watch.painted, strip);
    }

private:
    static QRgb shown(PictureBox *canvas, QPoint at)
    {
        return canvas->grab(QRect(at, QSize(1, 1))).toImage().pixel(0, 0);
    }
};

QUORVANE_TEST_MAIN(ScrollingTest)
#include "test_scrolling.moc"
