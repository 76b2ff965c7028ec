// SPDX-License-Identifier: MIT
// What reaches the screen after a click: only where the overlay's look changed, and then
// exactly what painting the whole canvas afresh would show.
#include "model/PolygonColVar.h"
#include "raster/DrawingLayer.h"
#include "toolkit/PictureBox.h"
#include "support/Modal.h"
#include "support/PaintWatch.h"
#include "support/RunningProgram.h"
#include "support/ScreenCompare.h"
#include "support/TestMain.h"

#include <QPaintEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>

using namespace PolygonColVar;

namespace {

// One call on a DrawingLayer, kept as data so that the same list can be replayed on several layers
// or edited between two drawings. A marker uses only the first point of line; scattered() makes
// both points equal for it.
struct Request {
    bool marker;
    QLine line;
};

// count markers, each with an edge leaving it; with longEvery above 1 only every longEvery-th
// edge goes anywhere, the others end within 20 pixels of their marker, as an outline's do.
std::vector<Request> scattered(int count, QSize canvas, bool farOutside, quint32 seed, int longEvery = 1)
{
    // The fixed seed gives the same list on each run, so a differing pixel can be found again.
    QRandomGenerator random(seed);
    const auto coordinate = [&](int extent) {
        // The upper bound of bounded() is left out: a near coordinate runs from -5 to extent + 4,
        // so some markers straddle the canvas edge, and a far one runs from -32768 to 32767, the
        // whole range of a 16-bit coordinate. With farOutside about one coordinate in four is far,
        // x and y each on its own.
        return farOutside && random.bounded(4) == 0 ? int(random.bounded(-32768, 32768))
                                                    : int(random.bounded(-5, extent + 5));
    };
    std::vector<Request> requests;
    for (int i = 0; i < count; ++i) {
        const QPoint a(coordinate(canvas.width()), coordinate(canvas.height()));
        // With longEvery 4 the edges 0, 4, 8 and so on go anywhere, and the three between them end
        // at most 20 pixels away on each axis. With 1 the remainder is 0 for every i, so no edge
        // is kept short.
        const QPoint b = i % longEvery == 0
                             ? QPoint(coordinate(canvas.width()), coordinate(canvas.height()))
                             : a + QPoint(random.bounded(-20, 21), random.bounded(-20, 21));
        // Entry i takes two places: its marker is at 2 * i and its edge at 2 * i + 1.
        // changedRegionCoversEveryChangedPixelAndNoRedrawnOne() finds a vertex by this layout, so
        // keep the order.
        requests.push_back({true, QLine(a, a)});
        requests.push_back({false, QLine(a, b)});
    }
    return requests;
}

void draw(DrawingLayer &layer, const std::vector<Request> &requests)
{
    // The order matters for the pixels, because a later request lies over an earlier one.
    for (const Request &r : requests) {
        if (r.marker)
            layer.drawMarker(r.line.x1(), r.line.y1());
        else
            layer.drawLine(r.line.x1(), r.line.y1(), r.line.x2(), r.line.y2());
    }
}

// Gives each pixel a random colour. The translucent form takes its alpha from the column: column 0
// is fully transparent, column 255 opaque, and column 256 starts again at 0, so one picture holds
// every degree of cover.
QImage noise(QSize size, quint32 seed, bool translucent = false)
{
    QImage image(size, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (random.generate() & 0xffffff) | (translucent ? uint(x % 256) << 24 : 0xff000000u));
    return image;
}

QString writePng(const QTemporaryDir &dir, const QString &name, const QImage &image)
{
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void load(RunningProgram &program, const QString &path)
{
    // Goes through the button and the file dialog as a user would. A load that works shows no
    // message, so any text seen means failure, and the run ends there because the screen checks
    // that follow would compare the wrong picture.
    const SeenMessage seen = clickAnsweringFileDialog(program.tools().cmdLoad, path);
    if (!seen.text.isEmpty())
        qFatal("the load failed: %s", qPrintable(seen.text));
}

// The rectangles of a QRegion do not overlap, so their sum is the exact number of pixels; the
// bounding rectangle would count the gaps between two distant changes too. Widening the width
// first keeps the product out of int.
qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &rect : region)
        sum += qint64(rect.width()) * rect.height();
    return sum;
}

} // namespace

// The layer tests read pixels straight from a DrawingLayer and need no window. The others run the
// program and hold the real screen against a full repaint or a computed colour; since painting
// comes later than the click, they mostly retry with QTRY_ macros.
class RepaintTest : public QObject
{
    Q_OBJECT

private slots:
    // Enough drawing that the batch is split between threads, bands crossing every request.
    void batchedDrawingHasTheSamePixelsAsDrawingOneByOne_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("farOutside");
        QTest::addColumn<int>("longEvery");
        QTest::newRow("long lines") << QSize(700, 650) << 3000 << false << 1;
        QTest::newRow("ends far outside") << QSize(640, 900) << 3000 << true << 1;
        // With tiles of 64 pixels, 333 rows are five whole tiles and 13 rows of a sixth.
        QTest::newRow("a partial last tile row") << QSize(1000, 333) << 4000 << false << 1;
        // Short requests are drawn as they come only until a long one waits; those after it
        // must still lie over it.
        QTest::newRow("short edges among long ones") << QSize(700, 650) << 3000 << false << 4;
    }
    void batchedDrawingHasTheSamePixelsAsDrawingOneByOne()
    {
        QFETCH(QSize, canvas);
        QFETCH(int, count);
        QFETCH(bool, farOutside);
        QFETCH(int, longEvery);
        const std::vector<Request> requests = scattered(count, canvas, farOutside, 7, longEvery);
        // Both layers get the same size, colours and requests, so the batch is the only difference
        // between them.
        DrawingLayer one, batched;
        for (DrawingLayer *layer : {&one, &batched}) {
            layer->resize(canvas);
            layer->setColors(qRgb(255, 0, 0), qRgb(0, 0, 0));
        }
        draw(one, requests);
        batched.beginBatch();
        draw(batched, requests);
        // Requests may wait inside a batch, so the pixels are read only after it has ended.
        batched.endBatch();
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (one.pixel(x, y) != batched.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) differs").arg(x).arg(y)));
    }

    // The new edges fall inside a tile (64 pixels): what lay beyond them there must not come
    // back when the layer grows again, and what lay within must stay.
    void shrinkingErasesWhatLiesBeyondTheNewEdges_data()
    {
        QTest::addColumn<QSize>("shrunk");
        // 140 is two tiles and 12 pixels, so the new edge cuts the third tile, which spans 128 to
        // 191. Pixels 140 to 191 share that tile with kept ones, and dropping whole tiles would
        // not erase them.
        QTest::newRow("bottom edge") << QSize(200, 140);
        QTest::newRow("right edge") << QSize(140, 200);
        QTest::newRow("both") << QSize(140, 140);
    }
    void shrinkingErasesWhatLiesBeyondTheNewEdges()
    {
        QFETCH(QSize, shrunk);
        const QSize whole(200, 200);
        DrawingLayer layer;
        layer.resize(whole);
        layer.setColors(qRgb(255, 0, 0), qRgb(0, 0, 0));
        // Ink everywhere: a line along every row, markers on a grid.
        for (int y = 0; y < whole.height(); ++y)
            layer.drawLine(0, y, whole.width() - 1, y);
        for (int y = 10; y < whole.height(); y += 20)
            for (int x = 10; x < whole.width(); x += 20)
                layer.drawMarker(x, y);
        std::vector<QRgb> before(size_t(whole.width()) * whole.height());
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                before[size_t(y) * whole.width() + x] = layer.pixel(x, y);
        // Nothing is drawn between the two calls, so whatever shows beyond the shrunk size
        // afterwards can only be old ink.
        layer.resize(shrunk);
        layer.resize(whole);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                // Beyond the shrunk size a pixel must be 0, fully transparent. For the 200 by 140
                // row, (50, 150) must be empty, while (50, 130) must still have the value saved in
                // before.
                const QRgb expected = x < shrunk.width() && y < shrunk.height() ? before[size_t(y) * whole.width() + x] : 0;
                if (layer.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                         .arg(x).arg(y).arg(layer.pixel(x, y), 8, 16).arg(expected, 8, 16)));
            }
    }

    void changedRegionCoversEveryChangedPixelAndNoRedrawnOne()
    {
        const QSize canvas(900, 700);
        DrawingLayer layer;
        layer.resize(canvas);
        layer.setColors(qRgb(255, 0, 0), qRgb(0, 0, 0));
        std::vector<Request> requests = scattered(400, canvas, false, 11);
        draw(layer, requests);
        // Taking the region also starts a new one. This call discards the report of the first
        // drawing, so that the next one tells only what differs from the pixels saved below.
        layer.takeChangedRegion();
        std::vector<QRgb> before(size_t(canvas.width()) * canvas.height());
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                before[size_t(y) * canvas.width() + x] = layer.pixel(x, y);

        // The same drawing again changes nothing on the screen.
        layer.clear();
        draw(layer, requests);
        // The region is judged by the resulting pixels and not by the calls made: a clear followed
        // by the same requests must give an empty region.
        QCOMPARE(layer.takeChangedRegion(), QRegion());

        // One vertex moved: its marker and its two edges.
        requests[100 * 2] = {true, QLine(450, 350, 450, 350)};
        requests[100 * 2 + 1].line.setP1({450, 350});
        // Entry 99 holds the edge that arrives at vertex 100. scattered() gave it an end point of
        // its own, so this edge changes along its whole length.
        requests[99 * 2 + 1].line.setP2({450, 350});
        layer.clear();
        layer.beginBatch();
        draw(layer, requests);
        layer.endBatch();
        const QRegion changed = layer.takeChangedRegion();
        // Checks one direction only: a pixel that differs must be in the region. A region covering
        // the whole canvas would pass this loop, which is why its area is limited afterwards.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (layer.pixel(x, y) != before[size_t(y) * canvas.width() + x] && !changed.contains(QPoint(x, y)))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) changed outside the region").arg(x).arg(y)));
        // The limit is 900 * 700 / 10, or 63000 pixels.
        QVERIFY(area(changed) < qint64(canvas.width()) * canvas.height() / 10);

        // Drawing over what the screen shows, without a clear, is found too.
        layer.drawLine(0, 699, 899, 699);
        // The line ends on the last pixel of the last row, so this also checks that the region
        // reaches the canvas's far corner.
        QVERIFY(layer.takeChangedRegion().contains(QPoint(899, 699)));
    }

    void clickRepaintsASmallPartOfALargeOutline()
    {
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        const QSize size(2000, 1500);
        canvas->SetPicture(noise(size, 3));
        program.main().resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&program.main()));
        // A closed wavy outline of 4000 vertices.
        std::vector<Vertex> wavy(4000);
        // x stays within 1000 ± 820 and y within 750 ± 600, so the outline lies wholly on the 2000
        // by 1500 picture. Neighbouring vertices are only a few pixels apart.
        for (int i = 0; i < 4000; ++i) {
            const double angle = 2 * std::numbers::pi * i / 4000;
            wavy[i] = {int16_t(1000 + 800 * std::cos(angle) + 20 * std::sin(9 * angle)),
                       int16_t(750 + 600 * std::sin(angle))};
        }
        Outline.reset(std::move(wavy), 1000);
        // Clicks where the current vertex 1000 already is. The new outline must be on the screen
        // before the watch starts, or its first, large paint would count as part of the next
        // click.
        program.clickCanvasAt({Outline.Vertices()[1000].X, Outline.Vertices()[1000].Y});
        QTRY_COMPARE(screenAgainstFullRepaint(program.main()), QString());

        PaintWatch watch(canvas);
        // A reference, so it keeps growing as paints arrive.
        const QRegion &painted = watch.painted;
        // Read before the click, which moves this very vertex.
        const QPoint from(Outline.Vertices()[1000].X, Outline.Vertices()[1000].Y), to = from + QPoint(30, 20);
        program.clickCanvasAt(to);
        QTRY_VERIFY(!painted.isEmpty());
        // A paint that is still queued after the first one must be counted as well.
        QCoreApplication::processEvents();
        watch.stop();
        // Seven by seven pixels centred on the vertex, from 3 before it to 3 after. The old place
        // must be painted too, or the old marker would stay on the screen.
        QVERIFY(painted.contains(QRect(from - QPoint(3, 3), QSize(7, 7))));
        QVERIFY(painted.contains(QRect(to - QPoint(3, 3), QSize(7, 7))));
        // At most 2000 * 1500 / 200, or 15000 pixels. The moved vertex has two edges of roughly 36
        // pixels each, so a repaint of the whole outline's bounds would fail by far.
        QVERIFY2(area(painted) < qint64(size.width()) * size.height() / 200,
                 qPrintable(QString::number(area(painted))));
        QCOMPARE(screenAgainstFullRepaint(program.main()), QString());
    }

    // Noise pictures, so that a part left unpainted or painted from the wrong frame shows.
    void screenShowsWhatAFullRepaintWouldAfterClicksLoadsAndScrolls()
    {
        QTemporaryDir dir;
        RunningProgram program;
        frmMain &main = program.main();
        frmTools &tools = program.tools();
        load(program, writePng(dir, QStringLiteral("a.png"), noise({400, 300}, 1)));
        const QList<QPoint> outline = {{20, 20}, {380, 40}, {200, 280}, {10, 290}, {390, 5}};
        for (qsizetype i = 0; i < outline.size(); ++i) {
            // The program starts with vertex 0 in place, so only the later points need a new
            // vertex before their click.
            if (i > 0)
                QTest::mouseClick(tools.cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(outline[i]);
            QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        }
        tools.txtVertices->setText(QStringLiteral("2"));
        program.clickCanvasAt({60, 250});
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());

        // Smaller than the picture before it: what the 400 by 300 one covered beyond 250 by 180
        // must be painted over too.
        load(program, writePng(dir, QStringLiteral("b.png"), noise({250, 180}, 2)));
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        program.clickCanvasAt({240, 170});
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());

        load(program, writePng(dir, QStringLiteral("c.png"), noise({500, 320}, 4, true)));
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        tools.txtVertices->setText(QStringLiteral("0"));
        // The last pixel of the 500 by 320 picture, so the marker is cut off by two edges.
        program.clickCanvasAt({499, 319});
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());

        // Larger than the window: what scrolls into view, and a click while scrolled.
        load(program, writePng(dir, QStringLiteral("d.png"), noise({2400, 1800}, 5)));
        main.resize(500, 400);
        auto *view = main.findChild<QScrollArea *>();
        // A scroll bar limits setValue() to its range, and the range is right only after the
        // layout has seen the large picture.
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        view->horizontalScrollBar()->setValue(1700);
        view->verticalScrollBar()->setValue(1300);
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        // Lies in the part scrolled into view, which starts at (1700, 1300).
        program.clickCanvasAt({1900, 1500});
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
        // Brings back rows above the clicked point, which were out of view when the click was
        // painted.
        view->verticalScrollBar()->setValue(200);
        QTRY_COMPARE(screenAgainstFullRepaint(main), QString());
    }

    // Qt leaves an opaque widget's old pixels in the backing store: under a translucent picture
    // they would show through.
    void translucentPictureShowsOverTheBackground()
    {
        QTemporaryDir dir;
        RunningProgram program;
        QImage green(200, 100, QImage::Format_RGB32);
        green.fill(qRgb(0, 255, 0));
        load(program, writePng(dir, QStringLiteral("green.png"), green));
        QImage half(200, 100, QImage::Format_ARGB32);
        half.fill(qRgba(0, 0, 255, 128));
        load(program, writePng(dir, QStringLiteral("half.png"), half));

        frmMain &main = program.main();
        const QColor background = main.picMain->palette().window().color();
        // Alpha 128 leaves 127/255 of the background. A background channel of 240 gives 119, and
        // blue gives 128 + 119 = 247. Had the old green shown through instead, the green channel
        // would be 127 and red 0.
        const QRgb expected = qRgb(background.red() * 127 / 255, background.green() * 127 / 255,
                                   128 + background.blue() * 127 / 255);
        const QPoint at = main.picMain->mapTo(&main, QPoint(100, 50));
        // Reads one pixel from the screen itself, at a place counted from the window's corner, so
        // leftovers in the backing store would be seen.
        const auto shown = [&] { return main.screen()->grabWindow(main.winId(), at.x(), at.y(), 1, 1).toImage().pixel(0, 0); };
        // Allows 2 steps per channel, since blending may round differently from the integer
        // division above.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
                   && std::abs(qBlue(a) - qBlue(b)) <= 2;
        };
        QTRY_VERIFY2(near(shown(), expected), qPrintable(QString::number(shown(), 16)));
        // grab() renders the widget afresh, apart from what the screen holds, and must come to the
        // same colour.
        QVERIFY(near(main.picMain->grab().toImage().pixel(100, 50), expected));
    }
};

QUORVANE_TEST_MAIN(RepaintTest)
#include "test_repaint.moc"
