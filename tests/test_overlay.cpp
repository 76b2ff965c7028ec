// SPDX-License-Identifier: MIT
#include "model/PolygonColVar.h"
#include "raster/DrawingLayer.h"
#include "raster/InkTiles.h"
#include "raster/Rasteriser.h"
#include "toolkit/PictureBox.h"
#include "support/Modal.h"
#include "support/PaintWatch.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"
#include "raster/OutlineOverlay.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <set>

using namespace PolygonColVar;

// Checks how an outline gets drawn, from one line or marker ring up to the overlay a user sees.
// The lowest tests draw straight onto a DrawingLayer or InkTiles and compare the set of inked
// pixels with a set worked out separately, or with another drawing of the same line. One test
// feeds drawOutlineOverlay a canvas that only records, to pin down the order of requests. The rest
// run the program, send it mouse events, and look at the shared Outline, the canvas's layer or a
// grab of the canvas. They count on a new RunningProgram starting with one vertex at (0, 0), and
// on a click placing the current vertex where the pointer was last tracked.
Q_DECLARE_METATYPE(std::vector<Vertex>)

namespace {

constexpr QRgb Red = qRgb(255, 0, 0);
// qRgb sets the alpha to 255, so this black is 0xff000000 and not 0. A black pixel therefore still
// counts as drawn in drawnPixels.
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Paper = qRgb(255, 255, 255);

using Pixels = std::set<std::pair<int, int>>;

// Scans the whole layer and takes a pixel value other than 0 as drawn, whatever its colour.
// Comparing the result with an expected set finds stray pixels as well as absent ones.
Pixels drawnPixels(const DrawingLayer &layer)
{
    Pixels drawn;
    for (int y = 0; y < layer.size().height(); ++y)
        for (int x = 0; x < layer.size().width(); ++x)
            if (layer.pixel(x, y) != 0)
                drawn.insert({x, y});
    return drawn;
}

// The pixels of a line by its definition: one per step along the longer axis, each the pixel
// nearest the ideal line, a tie going away from the start; only those on a w x h layer.
Pixels idealLine(int x1, int y1, int x2, int y2, int w, int h)
{
    Pixels pixels;
    const int dx = x2 - x1, dy = y2 - y1;
    // The longer axis sets the number of steps, so neighbouring pixels are never more than one
    // apart on either axis. For a point both spans are 0, steps is 0, and the loop still runs
    // once, for k = 0.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int k = 0; k <= steps; ++k) {
        // The guard keeps a line of no length from dividing 0 by 0.
        const double t = steps == 0 ? 0.0 : double(k) / steps;
        // Halves round away from the start in both directions: a span of 2 at t = 0.25 gives 0.5
        // and moves 1, a span of -2 gives -0.5 and moves -1. Plain floor(exact + 0.5) would turn
        // -0.5 into 0, so negative spans are mirrored before and after the floor.
        const auto nearest = [](double from, double span, double t) {
            const double exact = span * t;
            return int(from + (span >= 0 ? std::floor(exact + 0.5) : -std::floor(-exact + 0.5)));
        };
        const int x = nearest(x1, dx, t), y = nearest(y1, dy, t);
        if (x >= 0 && x < w && y >= 0 && y < h)
            pixels.insert({x, y});
    }
    return pixels;
}

// Places the points in order, leaving the last one selected. The program starts with a vertex to
// place, so an add comes before each point except the first. Add and click must alternate, because
// adding is refused while the newest vertex is still unset.
void placeOutline(RunningProgram &program, const QList<QPoint> &points)
{
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt(points[i]);
    }
}

// What the canvas widget paints, picture and overlay together. Use picMain->layer() instead where
// only the ink matters.
QImage shown(RunningProgram &program)
{
    return program.main().picMain->grab().toImage();
}

QImage paper(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

// Writes down what is asked of it, which pixels cannot show: a line drawn twice over itself,
// a line of no length.
struct RecordingCanvas {
    // The wording and spacing of these entries must match the lists in
    // overlayRequestsMarkerThenEdgeForEveryVertex_data, which are compared as plain strings.
    QStringList requests;
    void drawMarker(int x, int y) { requests << QStringLiteral("circle %1,%2").arg(x).arg(y); }
    void drawLine(int x1, int y1, int x2, int y2)
    {
        requests << QStringLiteral("line %1,%2 %3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
};

// Delivers one move at once, before returning. Unlike QTest::mouseMove it takes fractional
// positions and held buttons, which the rounding and dragging tests need. No button causes a move,
// so the button argument is NoButton and those held go in buttons.
void sendMove(QWidget *canvas, QPointF position, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, position, canvas->mapToGlobal(position), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}

// A marker drawn alone on a layer of 130 x 100 at centre is its whole ring, clipped, and a
// clear takes it all away.
void checkMarker(QPoint centre)
{
    DrawingLayer layer;
    layer.resize({130, 100});
    layer.drawMarker(centre.x(), centre.y());
    Pixels ring;
    // The offsets are mirrored by sign and by swapping the axes: (3, 1) yields (±3, ±1) and (±1,
    // ±3). The set swallows the repeats, which leaves 16 pixels for an unclipped ring, its centre
    // not among them.
    for (auto [dx, dy] : {std::pair{3, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 3}})
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                for (auto [px, py] : {std::pair{centre.x() + sx * dx, centre.y() + sy * dy},
                                      {centre.x() + sx * dy, centre.y() + sy * dx}})
                    if (px >= 0 && px < 130 && py >= 0 && py < 100)
                        ring.insert({px, py});
    if (drawnPixels(layer) != ring)
        QFAIL(qPrintable(QStringLiteral("the marker at (%1, %2) is not its ring").arg(centre.x()).arg(centre.y())));
    layer.clear();
    QVERIFY(drawnPixels(layer).empty());
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row and reads it with QFETCH, so column
// names and types must agree between the two.
class OverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void linesAreTheIdealPixelsClippedToTheLayer_data()
    {
        QTest::addColumn<QLine>("line");
        QTest::addColumn<QSize>("size");
        QTest::newRow("point") << QLine(5, 5, 5, 5) << QSize(40, 30);
        QTest::newRow("horizontal") << QLine(2, 7, 30, 7) << QSize(40, 30);
        QTest::newRow("vertical upwards") << QLine(9, 25, 9, 1) << QSize(40, 30);
        QTest::newRow("shallow") << QLine(1, 2, 37, 13) << QSize(40, 30);
        // The same segment from its other end. Ties go away from the start, so a line and its
        // reverse may differ in pixels, and both directions need a row.
        QTest::newRow("shallow backwards") << QLine(37, 13, 1, 2) << QSize(40, 30);
        QTest::newRow("steep") << QLine(3, 1, 11, 28) << QSize(40, 30);
        QTest::newRow("steep backwards") << QLine(11, 28, 3, 1) << QSize(40, 30);
        QTest::newRow("diagonal") << QLine(0, 29, 29, 0) << QSize(40, 30);
        // Here y advances half a pixel per step, so steps 1 and 3 are ties. At 0.5 and 1.5 they
        // round to 1 and 2, giving (0,0), (1,1), (2,1), (3,2), (4,2).
        QTest::newRow("ties at halves") << QLine(0, 0, 4, 2) << QSize(40, 30);
        QTest::newRow("from far left") << QLine(-30000, 10, 20, 14) << QSize(40, 30);
        QTest::newRow("to far right and down") << QLine(3, 3, 32767, 32767) << QSize(40, 30);
        // Both spans are 65535, more than 16 bits can hold as a signed number. Of the whole
        // diagonal only (0,0) to (29,29) lies on the 40 x 30 layer.
        QTest::newRow("both ends far outside, crossing") << QLine(-32768, -32768, 32767, 32767) << QSize(40, 30);
        QTest::newRow("far outside, steep, crossing") << QLine(-700, -32768, 900, 32767) << QSize(40, 30);
        // Its y stays between -5 and -1, so the expected set is empty; the same goes for the row
        // at y = 500 below.
        QTest::newRow("passing above") << QLine(-100, -5, 200, -1) << QSize(40, 30);
        QTest::newRow("entirely outside") << QLine(-32768, 500, 32767, 500) << QSize(40, 30);
        // Inside the layer, across several tiles each way: the tile changes along the walk.
        QTest::newRow("shallow across tiles") << QLine(5, 140, 190, 3) << QSize(200, 150);
        QTest::newRow("steep across tiles") << QLine(150, 1, 70, 148) << QSize(200, 150);
    }
    void linesAreTheIdealPixelsClippedToTheLayer()
    {
        QFETCH(QLine, line);
        QFETCH(QSize, size);
        DrawingLayer layer;
        layer.resize(size);
        layer.drawLine(line.x1(), line.y1(), line.x2(), line.y2());
        QCOMPARE(drawnPixels(layer), idealLine(line.x1(), line.y1(), line.x2(), line.y2(), size.width(), size.height()));
    }

    // A band of the layer drawn alone, as each thread of a batch and each band of a zoomed
    // paint draws it, holds exactly the band's part of the line drawn whole.
    void aLineCutToABandKeepsItsPixelsThere_data()
    {
        QTest::addColumn<QLine>("line");
        QTest::addColumn<QRect>("band");
        const QRect middle(37, 41, 70, 50);
        QTest::newRow("shallow, through both sides") << QLine(0, 50, 199, 83) << middle;
        QTest::newRow("shallow backwards, in at the top") << QLine(190, 10, 20, 60) << middle;
        QTest::newRow("steep, through top and bottom") << QLine(60, 0, 80, 149) << middle;
        QTest::newRow("steep backwards, out at the side") << QLine(120, 140, 40, 5) << middle;
        // The line is y = x + 4, so it enters the band exactly at its top left pixel, (37, 41).
        QTest::newRow("diagonal through a corner") << QLine(0, 4, 149, 153) << middle;
        QTest::newRow("horizontal") << QLine(5, 60, 190, 60) << middle;
        QTest::newRow("vertical upwards") << QLine(50, 149, 50, 0) << middle;
        QTest::newRow("one end inside") << QLine(60, 60, 199, 149) << middle;
        // The line ends at x = 36, one column short of the band's first, so nothing may be inked.
        QTest::newRow("passing beside") << QLine(0, 0, 36, 149) << middle;
        // On this line x + y is 78, so it shares exactly one pixel with the band, the corner (37,
        // 41). Its neighbours (36, 42) and (38, 40) are already outside.
        QTest::newRow("grazing a corner") << QLine(0, 78, 40, 38) << middle;
        // A shallow line may have several pixels in a single row: here row 64 gets both x = 82 and
        // x = 83.
        QTest::newRow("one row high") << QLine(0, 10, 199, 140) << QRect(0, 64, 200, 1);
        QTest::newRow("a tile row of a batch") << QLine(3, 149, 196, 0) << QRect(0, 64, 200, 64);
    }
    void aLineCutToABandKeepsItsPixelsThere()
    {
        QFETCH(QLine, line);
        QFETCH(QRect, band);
        const QSize size(200, 150);
        // Draws the line on a new frame, limited to clip, and collects the ink of the whole frame
        // rather than of the clip, so ink spilled outside the band is found too. QRect's right and
        // bottom are the last column and row inside it, so the limits passed are inclusive: 37,
        // 41, 106, 90 for the middle band.
        const auto drawn = [&](const QRect &clip) {
            InkTiles frame;
            frame.resize(size);
            std::vector<int> inked;
            rasteriseLine(frame, {clip.left(), clip.top(), clip.right(), clip.bottom(), &inked}, line.x1(), line.y1(),
                          line.x2(), line.y2());
            Pixels pixels;
            // A null tile holds no ink, so it must be tested before the pixel's byte in it is
            // read.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (const uint8_t *tile = frame.inkOrNull(frame.at(x, y)); tile && tile[InkTiles::offset(x, y)])
                        pixels.insert({x, y});
            return pixels;
        };
        Pixels inBand;
        // The expected part is cut from the same line drawn over the full frame. That catches a
        // clipped walk which restarts its rounding at the band's edge and so shifts a pixel.
        // Whether the full line itself is right is the matter of
        // linesAreTheIdealPixelsClippedToTheLayer.
        for (const auto &pixel : drawn(QRect(QPoint(0, 0), size)))
            if (band.contains(pixel.first, pixel.second))
                inBand.insert(pixel);
        QCOMPARE(drawn(band), inBand);
    }

    void markersAreWholeRadiusThreeRings_data()
    {
        // Each centre of the area on a layer of its own.
        QTest::addColumn<QRect>("centres");
        QTest::newRow("inside a tile") << QRect(10, 10, 1, 1);
        QTest::newRow("across four tiles") << QRect(63, 64, 1, 1);
        // Every way a ring can fall across a tile's corner: two, three or four tiles.
        QTest::newRow("around a tile corner") << QRect(58, 58, 12, 12);
        QTest::newRow("clipped at the corner") << QRect(0, 0, 1, 1);
        // Column 129 is the last of 130, so the centre column and the left half of the ring
        // remain, 9 of its 16 pixels.
        QTest::newRow("clipped at the far edge") << QRect(129, 60, 1, 1);
        // The ring reaches 3 to the right of its centre, to x = -1, so nothing is drawn.
        QTest::newRow("outside") << QRect(-4, 60, 1, 1);
    }
    void markersAreWholeRadiusThreeRings()
    {
        QFETCH(QRect, centres);
        for (int cy = centres.top(); cy <= centres.bottom(); ++cy)
            for (int cx = centres.left(); cx <= centres.right(); ++cx) {
                checkMarker(QPoint(cx, cy));
                // A failure inside checkMarker returns only from checkMarker. Without this test
                // the loop would go on and report further centres after the first bad one.
                if (QTest::currentTestFailed())
                    return;
            }
    }

    void overlayRequestsMarkerThenEdgeForEveryVertex_data()
    {
        QTest::addColumn<std::vector<Vertex>>("vertices");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("one vertex: a closing edge of no length")
            << std::vector<Vertex>{{50, 50}}
            << QStringList{"circle 50,50", "line 50,50 50,50"};
        QTest::newRow("two vertices: their segment twice, there and back")
            << std::vector<Vertex>{{20, 20}, {60, 30}}
            << QStringList{"circle 20,20", "line 20,20 60,30",
                           "circle 60,30", "line 60,30 20,20"};
        // An unset vertex is drawn at (0, 0) like the others, and coordinates off the canvas are
        // passed on unchanged: clipping is left to the canvas.
        QTest::newRow("three vertices, one unset")
            << std::vector<Vertex>{{20, 20}, {0, 0}, {-5, 32767}}
            << QStringList{"circle 20,20", "line 20,20 0,0",
                           "circle 0,0", "line 0,0 -5,32767",
                           "circle -5,32767", "line -5,32767 20,20"};
    }
    void overlayRequestsMarkerThenEdgeForEveryVertex()
    {
        QFETCH(std::vector<Vertex>, vertices);
        QFETCH(QStringList, requests);
        RecordingCanvas canvas;
        // The last argument is the index of the last vertex to draw, not a count: 2 for three
        // vertices.
        drawOutlineOverlay(canvas, vertices, int16_t(vertices.size() - 1));
        QCOMPARE(canvas.requests, requests);
    }

    void pointerPositionIsTrackedAndRoundedHalfToEven_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QPoint>("tracked");
        QTest::newRow("whole") << QPointF(12, 34) << QPoint(12, 34);
        // Halves go to the even neighbour: 10.5 down to 10, 11.5 up to 12. Ordinary rounding would
        // give 11 for the first.
        QTest::newRow("10.5 and 11.5") << QPointF(10.5, 11.5) << QPoint(10, 12);
        // MouseX and MouseY are 16 bits wide, so a position beyond their range has to stop at its
        // end; wrapping would turn 40000 into -25536.
        QTest::newRow("beyond 16 bits, clamped") << QPointF(40000, -40000) << QPoint(32767, -32768);
    }
    void pointerPositionIsTrackedAndRoundedHalfToEven()
    {
        QFETCH(QPointF, position);
        QFETCH(QPoint, tracked);
        RunningProgram program;
        sendMove(program.main().picMain, position);
        QCOMPARE(QPoint(program.main().MouseX, program.main().MouseY), tracked);
        // Only the click uses it.
        QCOMPARE(Outline.Vertices()[0].X, int16_t(0));
        QVERIFY(drawnPixels(program.main().picMain->layer()).empty());
    }

    void pointerIsTrackedWithAButtonHeld()
    {
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        QTest::mouseMove(canvas, {10, 10});
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, {10, 10});
        sendMove(canvas, {40, 50}, Qt::LeftButton);
        // The vertex lands at (40, 50), the last tracked position, and not at (10, 10) where the
        // button went down.
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {40, 50});
        QCOMPARE(Outline.Vertices()[0].X, int16_t(40));
        QCOMPARE(Outline.Vertices()[0].Y, int16_t(50));
    }

    void clickBeforeAnyMovementPlacesAtTheOrigin()
    {
        RunningProgram program;
        // The click itself carries (50, 60), but no move came before it, so the tracked position
        // is still (0, 0) and that is what gets placed.
        QTest::mouseClick(program.main().picMain, Qt::LeftButton, Qt::NoModifier, {50, 60});
        QCOMPARE(Outline.Vertices()[0].X, int16_t(0));
        QCOMPARE(Outline.Vertices()[0].Y, int16_t(0));
        QCOMPARE(shown(program).pixel(3, 0), Red); // drawn like any vertex, at the corner
    }

    void clickingAgainMovesTheCurrentVertexWithoutATrace()
    {
        RunningProgram program;
        program.main().picMain->SetPicture(paper(100, 100));
        program.clickCanvasAt({20, 20});
        program.clickCanvasAt({70, 60});
        QCOMPARE(Outline.Vertices().size(), size_t(1));
        QCOMPARE(Outline.Vertices()[0].X, int16_t(70));
        QCOMPARE(Outline.Vertices()[0].Y, int16_t(60));
        const QImage image = shown(program);
        // Each pixel is the rightmost of a ring, 3 from its centre: 73 belongs to the new place,
        // 23 to the old one, where the picture must show again.
        QCOMPARE(image.pixel(73, 60), Red);
        QCOMPARE(image.pixel(23, 20), Paper);
    }

    void quickSecondClickStillPlaces()
    {
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        QSignalSpy clicks(canvas, &PictureBox::Click);
        QTest::mouseMove(canvas, {30, 30});
        // What a quick pair of clicks delivers: press, release, double-click, release.
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, {30, 30});
        // Qt sends a double-click event in place of the second press. A canvas that listened only
        // for presses would count one click here instead of two.
        QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, {30, 30});
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {30, 30});
        QCOMPARE(clicks.count(), 2);
    }

    void otherButtonsPlaceNothing()
    {
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        // With the pointer tracked to (30, 30), a wrongly accepted click would set X to 30.
        // Without the move it would place the vertex at 0 and go unnoticed.
        QTest::mouseMove(canvas, {30, 30});
        QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, {30, 30});
        QTest::mouseClick(canvas, Qt::MiddleButton, Qt::NoModifier, {30, 30});
        QCOMPARE(Outline.Vertices()[0].X, int16_t(0));
    }

    // A press that becomes a drag off the canvas is no click; one that comes back is.
    void aPressReleasedOutsideTheCanvasPlacesNothing_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("places");
        QTest::newRow("left of it") << QPoint(-1, 30) << false;
        QTest::newRow("above it") << QPoint(30, -1) << false;
        QTest::newRow("right of it") << QPoint(305, 30) << false;
        QTest::newRow("below it") << QPoint(30, 193) << false;
        QTest::newRow("back on its last pixel") << QPoint(304, 192) << true;
    }
    void aPressReleasedOutsideTheCanvasPlacesNothing()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, places);
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        // The rows of the table are built on this size: x = 305 and y = 193 are the first
        // positions outside, (304, 192) the last pixel inside.
        QCOMPARE(canvas->size(), QSize(305, 193));
        QSignalSpy clicks(canvas, &PictureBox::Click);
        sendMove(canvas, {30, 30});
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, {30, 30});
        sendMove(canvas, release, Qt::LeftButton);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(clicks.count(), places ? 1 : 0);
        // A click that counts places the vertex at the release, where the last move was, not at
        // the press. One that doesn't count leaves X at its initial 0.
        QCOMPARE(Outline.Vertices()[0].X, int16_t(places ? release.x() : 0));
        QCOMPARE(drawnPixels(canvas->layer()).empty(), !places);
    }

    // Edges are drawn in the canvas's red, like the markers: black ones vanish on dark
    // pictures.
    void overlayDrawsMarkersEdgesAndTheClosingEdgeInRed_data()
    {
        QTest::addColumn<QRgb>("background");
        QTest::newRow("on white") << Paper;
        QTest::newRow("on black") << Black;
        QTest::newRow("on navy") << qRgb(0, 0, 128);
    }
    void overlayDrawsMarkersEdgesAndTheClosingEdgeInRed()
    {
        QFETCH(QRgb, background);
        RunningProgram program;
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(background);
        program.main().picMain->SetPicture(picture);
        // A right triangle with edges along y = 20, x = 20 and x + y = 80, which is where the
        // sampled pixels below come from.
        placeOutline(program, {{20, 20}, {60, 20}, {20, 60}});
        const QImage image = shown(program);

        // Markers where no edge passes.
        QCOMPARE(image.pixel(17, 20), Red);
        QCOMPARE(image.pixel(63, 20), Red);
        QCOMPARE(image.pixel(20, 63), Red);
        // Edge midpoints: 0->1, 1->2 and the closing edge 2->0, and where they meet markers.
        QCOMPARE(image.pixel(40, 20), Red);
        QCOMPARE(image.pixel(40, 40), Red);
        QCOMPARE(image.pixel(20, 40), Red);
        QCOMPARE(image.pixel(23, 20), Red);
        QCOMPARE(image.pixel(20, 23), Red);
        // Nothing else.
        QCOMPARE(image.pixel(40, 30), background);
        QCOMPARE(image.pixel(20, 20 - 4), background);
    }

    // Where two drawings cross, the later one lies on top: a marker over the edge drawn
    // before it, an edge over the marker drawn before it.
    void laterDrawingsLieOnTop()
    {
        DrawingLayer layer;
        layer.resize({40, 40});
        // The first colour is for markers, the second for lines. Two different colours show which
        // drawing lies on top.
        layer.setColors(Red, Black);
        layer.drawMarker(20, 20);
        layer.drawLine(10, 20, 30, 20);
        // (23, 20) belongs both to the ring around (20, 20) and to the line, so its colour tells
        // the later drawing.
        QCOMPARE(layer.pixel(23, 20), Black);
        layer.drawMarker(20, 20);
        QCOMPARE(layer.pixel(23, 20), Red);
        // Not a ring pixel, so the second marker leaves the line's black here.
        QCOMPARE(layer.pixel(22, 20), Black);
    }

    // A new size keeps what is drawn inside it, and what lay outside does not come back when
    // the layer grows again.
    void resizingTheLayerKeepsWhatFits()
    {
        DrawingLayer layer;
        layer.resize({200, 150});
        layer.setColors(Red, Black);
        layer.drawMarker(20, 20);
        layer.drawLine(0, 100, 199, 100);
        layer.drawMarker(150, 60);
        // Cuts the line after x = 99 and drops the marker at (150, 60) altogether.
        layer.resize({100, 120});
        QCOMPARE(layer.pixel(23, 20), Red);
        QCOMPARE(layer.pixel(99, 100), Black);
        QCOMPARE(layer.pixel(100, 100), 0u);
        layer.resize({300, 300});
        QCOMPARE(layer.pixel(23, 20), Red);
        QCOMPARE(layer.pixel(99, 100), Black);
        QCOMPARE(layer.pixel(100, 100), 0u);
        // The rightmost pixel of the dropped marker. Ink merely hidden by the smaller size would
        // reappear here.
        QCOMPARE(layer.pixel(153, 60), 0u);
        const Pixels drawn = drawnPixels(layer);
        QVERIFY(std::all_of(drawn.begin(), drawn.end(), [](auto p) { return p.first < 100 && p.second < 120; }));
        layer.clear();
        QVERIFY(drawnPixels(layer).empty());
    }

    void oneVertexGetsItsMarkerAndAZeroLengthClosingEdge()
    {
        RunningProgram program;
        program.main().picMain->SetPicture(paper(100, 100));
        program.clickCanvasAt({50, 50});
        const QImage image = shown(program);
        // The ring leaves its centre empty, so red here comes from the closing edge, which has no
        // length but still inks one pixel. The pixel beside it, (51, 50), belongs to neither.
        QCOMPARE(image.pixel(50, 50), Red);
        QCOMPARE(image.pixel(53, 50), Red);
        QCOMPARE(image.pixel(51, 50), Paper);
    }

    void anAppendedVertexShowsAtTheCornerFromTheNextClick()
    {
        RunningProgram program;
        program.main().picMain->SetPicture(paper(100, 100));
        program.clickCanvasAt({50, 50});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        QCOMPARE(shown(program).pixel(3, 0), Paper); // adding draws nothing
        SeenMessage refusal;
        {
            // The handler for the message is set up before the click that brings it up, because a
            // modal message keeps the click from returning until it is closed.
            ModalAnswer close = closeNextMessage(refusal);
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton); // vertex 1 unset
        }
        QVERIFY(refusal.seen);
        // Select vertex 0 and place it again: vertex 1 is still (0, 0) and drawn there.
        program.tools().txtVertices->setText(QStringLiteral("0"));
        program.clickCanvasAt({40, 40});
        const QImage image = shown(program);
        QCOMPARE(image.pixel(3, 0), Red);
        // The edge runs from (40, 40) to (0, 0), so (20, 20) is its middle.
        QCOMPARE(image.pixel(20, 20), Red); // the edge to the corner
    }

    // A selection asked for beyond the list (which the selector never asks for) is its
    // nearest end: the next click places that vertex, and nothing outside the list is written.
    void aSelectionBeyondTheListIsItsNearestEnd_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("selected");
        QTest::newRow("past the last") << 5 << 1;
        QTest::newRow("below the first") << -3 << 0;
    }
    void aSelectionBeyondTheListIsItsNearestEnd()
    {
        QFETCH(int, asked);
        QFETCH(int, selected);
        RunningProgram program;
        program.clickCanvasAt({10, 10});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({30, 10});
        // Selects the other end first, so the right answer can't be left over from before: after
        // the second add vertex 1 is already the current one.
        Outline.select(int16_t(1 - selected));
        Outline.select(int16_t(asked));
        QCOMPARE(int(Outline.CurrentVertex()), selected);
        program.clickCanvasAt({20, 40});
        QCOMPARE(Outline.Vertices().size(), size_t(2));
        // Both vertices were placed at y = 10, so the one now at 40 is the one the click moved,
        // and the other must still be at 10.
        QCOMPARE(Outline.Vertices()[size_t(selected)].Y, int16_t(40));
        QCOMPARE(Outline.Vertices()[size_t(1 - selected)].Y, int16_t(10));
        QCOMPARE(program.main().picMain->layer().pixel(23, 40), Red);
    }

    void clickRepaintsOnlyWhatChanged()
    {
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        // A picture and window this large make a full repaint easy to tell from a repaint of two
        // markers.
        canvas->SetPicture(paper(1000, 800));
        program.main().resize(1000, 800);
        // A window not yet exposed gets no paint events, and the waits below would time out.
        QVERIFY(QTest::qWaitForWindowExposed(&program.main()));

        PaintWatch watch(canvas);
        // A reference, so that assigning an empty region below clears the watch's own record
        // between the two clicks.
        QRegion &painted = watch.painted;
        program.clickCanvasAt({100, 100});
        // A marker at (100, 100) reaches 3 pixels each way, from 97 to 103, hence the 7 x 7
        // square.
        QTRY_VERIFY(painted.contains(QRect(97, 97, 7, 7)));
        painted = QRegion();
        program.clickCanvasAt({120, 110});
        QTRY_VERIFY(!painted.isEmpty());
        // The old and the new marker, nothing far from them.
        QVERIFY(painted.contains(QRect(97, 97, 7, 7)));
        QVERIFY(painted.contains(QRect(117, 107, 7, 7)));
        // The limit is x 90 to 129 and y 90 to 119: both markers, 97 to 123 across and 97 to 113
        // down, with a small margin.
        QVERIFY(QRect(90, 90, 40, 30).contains(painted.boundingRect()));
        watch.stop();
    }
};

// The moc include has to follow the class: a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled into that same file.
QUORVANE_TEST_MAIN(OverlayTest)
#include "test_overlay.moc"
