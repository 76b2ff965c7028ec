// SPDX-License-Identifier: MIT
// Editing the outline on the canvas and from the main window's keys, through real mouse and
// key events, at 1:1 and zoomed in and out: a right click picks the vertex whose marker is
// nearest, Delete removes the current vertex, Shift+click and Insert add one, the arrows nudge
// it, and a press on the current vertex's marker drags it. Each edit is one undo step that
// brings back exactly what was shown before it.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "toolkit/VScrollBar.h"
#include "support/EditingState.h"
#include "support/FileDrop.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace PolygonColVar;

namespace {

using Points = std::vector<QPoint>;

// Vertices placed in order as a user places them: a click, then Add New Vertex for the next.
// The last one is current.
void placeOutline(RunningProgram &program, const Points &points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt(points[i]);
    }
}

Points outlinePoints()
{
    Points points;
    for (const Vertex &v : Outline.Vertices())
        points.emplace_back(v.X, v.Y);
    return points;
}

// The keys of the main window reach it while it is the active one.
void pressInMainWindow(RunningProgram &program, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    frmMain &main = program.main();
    if (!main.isActiveWindow()) {
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
    }
    QTest::keyClick(&main, key, modifiers);
}

// Zooms with the keys to level; a window made small first leaves room to zoom out.
void zoomTo(RunningProgram &program, ZoomLevel level)
{
    if (level.out > 1) {
        program.main().resize(120, 100);
        QCoreApplication::processEvents();
    }
    PictureBox *canvas = program.main().picMain;
    for (int i = 0; i < 10 && canvas->Zoom() != level; ++i)
        pressInMainWindow(program, level.out > 1 ? Qt::Key_Minus : Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(canvas->Zoom(), level);
}

// Where a picture pixel's vertex is drawn on the screen, and the picture pixel a click at a
// screen pixel gives.
QPoint onScreen(ZoomLevel level, QPoint pixel)
{
    return {int(level.centreOnScreen(pixel.x())), int(level.centreOnScreen(pixel.y()))};
}

QPoint pictureUnder(ZoomLevel level, QPoint screen)
{
    const auto under = [level](int s) { return level.out > 1 ? s * level.out + level.out / 2 : s / level.in; };
    return {under(screen.x()), under(screen.y())};
}

void moveTo(PictureBox *canvas, QPoint screen, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(screen), canvas->mapToGlobal(QPointF(screen)), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}

// The left button pressed at one point and held while the pointer moves to another.
void pressAndMove(PictureBox *canvas, QPoint press, QPoint to)
{
    moveTo(canvas, press);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, press);
    moveTo(canvas, to, Qt::LeftButton);
}

void clickAt(RunningProgram &program, QPoint screen, Qt::MouseButton button,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    PictureBox *canvas = program.main().picMain;
    moveTo(canvas, screen);
    QTest::mouseClick(canvas, button, modifiers, screen);
}

bool drawnAt(RunningProgram &program, QPoint screen)
{
    return program.main().picMain->grab().toImage().pixelColor(screen) == QColor(255, 0, 0);
}

void compareSelector(RunningProgram &program, int current)
{
    QCOMPARE(int(Outline.CurrentVertex()), current);
    QCOMPARE(program.tools().txtVertices->text(), QString::number(current));
    QCOMPARE(program.tools().sclVerticeNum->Value(), current);
    QCOMPARE(program.tools().sclVerticeNum->Max(), int(Outline.LastVertex()));
}

// One undo brings back what was shown before the edit, and one redo what was shown after.
void compareUndoAndRedo(RunningProgram &program, const EditingState &before)
{
    const EditingState after = editingState(program);
    pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(difference(editingState(program), before), QString());
    pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(difference(editingState(program), after), QString());
}

void addLevels()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
}

// A square whose corners lie on none of the edges left when one goes.
const Points Square{{30, 30}, {120, 30}, {120, 90}, {30, 90}};

} // namespace

class EditingTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    void rightClickPicksTheNearestMarker_data()
    {
        addLevels();
        QTest::addColumn<int>("near");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("picked");
        // Vertex 1 is current before each: a click that meets no marker leaves it.
        QTest::newRow("1:1, on the marker") << 1 << 1 << 0 << QPoint(0, 0) << 0;
        QTest::newRow("1:1, at the reach") << 1 << 1 << 0 << QPoint(6, 0) << 0;
        QTest::newRow("1:1, diagonally within") << 1 << 1 << 0 << QPoint(-4, 4) << 0;
        QTest::newRow("1:1, past the reach") << 1 << 1 << 0 << QPoint(0, -7) << 1;
        QTest::newRow("1:1, diagonally past") << 1 << 1 << 0 << QPoint(5, 5) << 1;
        QTest::newRow("1:1, the nearer of two") << 1 << 1 << 3 << QPoint(3, 0) << 4;
        QTest::newRow("1:1, the nearer of two, other side") << 1 << 1 << 3 << QPoint(1, 0) << 3;
        QTest::newRow("4x, at the reach") << 4 << 1 << 0 << QPoint(6, 0) << 0;
        QTest::newRow("4x, past the reach") << 4 << 1 << 0 << QPoint(7, 0) << 1;
        QTest::newRow("4x, the nearer of two") << 4 << 1 << 3 << QPoint(10, 0) << 4;
        QTest::newRow("1/2, at the reach") << 1 << 2 << 0 << QPoint(0, 6) << 0;
        QTest::newRow("1/2, past the reach") << 1 << 2 << 0 << QPoint(0, 7) << 1;
        QTest::newRow("1/2, a tie goes to the lower number") << 1 << 2 << 3 << QPoint(1, 0) << 3;
    }
    void rightClickPicksTheNearestMarker()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(int, near);
        QFETCH(QPoint, offset);
        QFETCH(int, picked);
        RunningProgram program;
        const Points points{{30, 30}, {120, 30}, {120, 90}, {60, 90}, {64, 90}};
        placeOutline(program, points);
        const ZoomLevel level{in, out};
        zoomTo(program, level);
        clickAt(program, onScreen(level, points[1]), Qt::RightButton);
        compareSelector(program, 1);
        const size_t steps = Outline.history().steps();

        clickAt(program, onScreen(level, points[size_t(near)]) + offset, Qt::RightButton);
        compareSelector(program, picked);
        QCOMPARE(outlinePoints(), points);
        QCOMPARE(Outline.history().steps(), steps);
        // The next left click places the picked vertex.
        program.clickCanvasAt({60, 40});
        QCOMPARE(outlinePoints()[size_t(picked)], pictureUnder(level, {60, 40}));
    }

    void deleteRemovesTheCurrentVertex_data()
    {
        addLevels();
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("a middle one") << 1 << 1 << 1 << 1;
        QTest::newRow("the first") << 1 << 1 << 0 << 0;
        QTest::newRow("the last: the new last is current") << 1 << 1 << 3 << 2;
        QTest::newRow("4x") << 4 << 1 << 2 << 2;
        QTest::newRow("1/2") << 1 << 2 << 3 << 2;
    }
    void deleteRemovesTheCurrentVertex()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(int, current);
        QFETCH(int, currentAfter);
        RunningProgram program;
        placeOutline(program, Square);
        const ZoomLevel level{in, out};
        zoomTo(program, level);
        clickAt(program, onScreen(level, Square[size_t(current)]), Qt::RightButton);
        const EditingState before = editingState(program);
        QVERIFY(drawnAt(program, onScreen(level, Square[size_t(current)])));

        pressInMainWindow(program, Qt::Key_Delete);
        Points expected = Square;
        expected.erase(expected.begin() + current);
        QCOMPARE(outlinePoints(), expected);
        compareSelector(program, currentAfter);
        QVERIFY(!drawnAt(program, onScreen(level, Square[size_t(current)])));
        for (const QPoint &kept : expected)
            QVERIFY(drawnAt(program, onScreen(level, kept)));
        compareUndoAndRedo(program, before);
    }

    // The last vertex left is not removed but set back to not placed, and no longer drawn;
    // once so, Delete has nothing to do.
    void deleteResetsTheOnlyVertex()
    {
        RunningProgram program;
        placeOutline(program, {{40, 50}});
        const EditingState before = editingState(program);
        pressInMainWindow(program, Qt::Key_Delete);
        QCOMPARE(outlinePoints(), (Points{{0, 0}}));
        compareSelector(program, 0);
        QCOMPARE(program.main().picMain->layer().pixel(40, 50), QRgb(0));
        compareUndoAndRedo(program, before);
        const size_t steps = Outline.history().steps();
        pressInMainWindow(program, Qt::Key_Delete);
        QCOMPARE(Outline.history().steps(), steps);
        // Add New Vertex refuses as for a vertex never placed.
        SeenMessage refusal;
        {
            ModalAnswer box = closeNextMessage(refusal);
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        }
        QVERIFY(refusal.seen);
    }

    // In the ToolBar the keys keep their own work, even while the main window is active.
    void theToolBarKeepsItsKeys()
    {
        RunningProgram program;
        placeOutline(program, Square);
        QLineEdit *box = program.tools().txtVertices;
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QString());
        QCOMPARE(outlinePoints(), Square);
        QTest::keyClicks(box, "1");
        QTest::keyClick(program.tools().sclVerticeNum->focusProxy(), Qt::Key_Down);
        QCOMPARE(int(Outline.CurrentVertex()), 2);
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClick(box, Qt::Key_Insert);
        QCOMPARE(outlinePoints(), Square);
    }

    void shiftClickInsertsIntoTheNearestEdge_data()
    {
        addLevels();
        QTest::addColumn<QPoint>("screen");
        QTest::addColumn<int>("inserted");
        QTest::newRow("1:1, the first edge") << 1 << 1 << QPoint(75, 27) << 1;
        QTest::newRow("1:1, the closing edge") << 1 << 1 << QPoint(27, 60) << 4;
        QTest::newRow("1:1, inside, nearer the bottom") << 1 << 1 << QPoint(70, 80) << 3;
        QTest::newRow("4x, the second edge") << 4 << 1 << QPoint(4 * 124 + 1, 4 * 60) << 2;
        QTest::newRow("1/2, the third edge") << 1 << 2 << QPoint(40, 47) << 3;
    }
    void shiftClickInsertsIntoTheNearestEdge()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(QPoint, screen);
        QFETCH(int, inserted);
        RunningProgram program;
        placeOutline(program, Square);
        const ZoomLevel level{in, out};
        zoomTo(program, level);
        const EditingState before = editingState(program);

        clickAt(program, screen, Qt::LeftButton, Qt::ShiftModifier);
        Points expected = Square;
        expected.insert(expected.begin() + inserted, pictureUnder(level, screen));
        QCOMPARE(outlinePoints(), expected);
        compareSelector(program, inserted);
        QVERIFY(drawnAt(program, onScreen(level, expected[size_t(inserted)])));
        compareUndoAndRedo(program, before);
    }

    // An outline that runs back along an edge has two edges at one distance from every point:
    // the lower one takes the new vertex, whichever way each runs.
    void edgesOnEachOtherGiveTheLowerOne()
    {
        RunningProgram program;
        placeOutline(program, {{30, 30}, {200, 61}, {30, 30}});
        clickAt(program, {100, 60}, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(outlinePoints(), (Points{{30, 30}, {100, 60}, {200, 61}, {30, 30}}));
        compareSelector(program, 1);
    }

    // An outline of many edges is searched in blocks: the edge chosen is still the nearest of
    // all of them, the lower one on a tie, at the ends of blocks and for the closing edge too.
    void shiftClickOnALongOutlineTakesTheNearestOfAllEdges()
    {
        RunningProgram program;
        const QSize picture = program.main().picMain->CanvasSize();
        // Seven rows of short edges, each row run left to right: a point between two rows is
        // nearer to the later one often enough, past an edge of an earlier row.
        std::vector<Vertex> outline;
        const int across = (picture.width() - 10) / 100, down = (picture.height() - 10) / 7;
        for (int i = 0; i < 700; ++i)
            outline.push_back({int16_t(5 + i % 100 * across), int16_t(5 + i / 100 * down + i % 3)});
        const QString path = writeFile(folder_, "long.txt", collisionFileText(outline, int16_t(outline.size() - 1)));
        QVERIFY(dropFiles(&program.main(), {5, 5}, {path}));
        QTRY_COMPARE(int(Outline.LastVertex()), 699);
        // The squared distance to an edge as a fraction, compared exactly.
        const auto nearestOfAll = [&outline](QPoint at) {
            int nearest = 0;
            qint64 bestTop = -1, bestBottom = 1;
            const int last = int(outline.size()) - 1;
            for (int i = 0; i <= last; ++i) {
                const Vertex a = outline[size_t(i)], b = outline[size_t(i < last ? i + 1 : 0)];
                const qint64 ex = b.X - a.X, ey = b.Y - a.Y, px = at.x() - a.X, py = at.y() - a.Y;
                const qint64 along = px * ex + py * ey, length = ex * ex + ey * ey;
                qint64 top = px * px + py * py, bottom = 1;
                if (along >= length && along > 0)
                    top = (px - ex) * (px - ex) + (py - ey) * (py - ey);
                else if (along > 0)
                    top = (px * ey - py * ex) * (px * ey - py * ex), bottom = length;
                if (bestTop < 0 || top * bestBottom < bestTop * bottom)
                    bestTop = top, bestBottom = bottom, nearest = i;
            }
            return nearest;
        };
        const auto middleOf = [&outline](size_t i) {
            const Vertex a = outline[i], b = outline[(i + 1) % outline.size()];
            return QPoint((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        };
        // The edges at the ends of a block of 256, the closing edge, and points anywhere.
        std::vector<QPoint> clicks{middleOf(254), middleOf(255), middleOf(256), middleOf(511), middleOf(699)};
        QRandomGenerator random(35);
        for (int i = 0; i < 80; ++i)
            clicks.emplace_back(random.bounded(picture.width()), random.bounded(picture.height()));
        for (const QPoint at : clicks) {
            const int edge = nearestOfAll(at);
            clickAt(program, at, Qt::LeftButton, Qt::ShiftModifier);
            QCOMPARE(int(Outline.CurrentVertex()), edge + 1);
            QCOMPARE(outlinePoints()[size_t(edge + 1)], at);
            Outline.undo();
        }
    }

    void insertKeyAddsAtTheMiddleOfTheEdge_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QPoint>("middle");
        // Halves round down.
        QTest::newRow("to the next") << 0 << QPoint(75, 30);
        QTest::newRow("the closing edge") << 3 << QPoint(30, 60);
        QTest::newRow("from the second") << 1 << QPoint(120, 60);
    }
    void insertKeyAddsAtTheMiddleOfTheEdge()
    {
        QFETCH(int, current);
        QFETCH(QPoint, middle);
        RunningProgram program;
        const Points points{{30, 30}, {121, 31}, {120, 90}, {30, 90}};
        placeOutline(program, points);
        clickAt(program, points[size_t(current)], Qt::RightButton);
        const EditingState before = editingState(program);

        pressInMainWindow(program, Qt::Key_Insert);
        Points expected = points;
        expected.insert(expected.begin() + current + 1, middle);
        QCOMPARE(outlinePoints(), expected);
        compareSelector(program, current + 1);
        compareUndoAndRedo(program, before);
    }

    void insertsAreRefusedAtTheLargestOutline_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Shift+click") << "click";
        QTest::newRow("Insert") << "key";
        QTest::newRow("Add New Vertex") << "button";
    }
    void insertsAreRefusedAtTheLargestOutline()
    {
        QFETCH(QString, how);
        RunningProgram program;
        const QString path = writeFile(folder_, "largest.txt",
                                       collisionFileText(std::vector<Vertex>(32768, Vertex{3, 4}), 32767));
        QVERIFY(dropFiles(&program.main(), {5, 5}, {path}));
        QTRY_COMPARE(int(Outline.LastVertex()), 32767);
        const EditingState before = editingState(program);
        SeenMessage refusal;
        {
            ModalAnswer box = closeNextMessage(refusal);
            if (how == "click")
                clickAt(program, {50, 60}, Qt::LeftButton, Qt::ShiftModifier);
            else if (how == "key")
                pressInMainWindow(program, Qt::Key_Insert);
            else
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        }
        QCOMPARE(refusal, refusalBox("The outline already has the largest number of vertices, 32768."));
        QCOMPARE(difference(editingState(program), before), QString());
    }

    void arrowsNudgeWithinThePicture_data()
    {
        addLevels();
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("to");
        // The canvas before any picture is 305 x 193 pixels.
        QTest::newRow("right") << 1 << 1 << QPoint(50, 50) << int(Qt::Key_Right) << false << QPoint(51, 50);
        QTest::newRow("up") << 1 << 1 << QPoint(50, 50) << int(Qt::Key_Up) << false << QPoint(50, 49);
        QTest::newRow("Shift+down") << 1 << 1 << QPoint(50, 50) << int(Qt::Key_Down) << true << QPoint(50, 60);
        QTest::newRow("Shift+left") << 1 << 1 << QPoint(50, 50) << int(Qt::Key_Left) << true << QPoint(40, 50);
        QTest::newRow("left at the edge") << 1 << 1 << QPoint(0, 50) << int(Qt::Key_Left) << false << QPoint(0, 50);
        QTest::newRow("Shift+left near the edge") << 1 << 1 << QPoint(4, 50) << int(Qt::Key_Left) << true << QPoint(0, 50);
        QTest::newRow("Shift+right near the far edge") << 1 << 1 << QPoint(300, 50) << int(Qt::Key_Right) << true << QPoint(304, 50);
        QTest::newRow("Shift+down near the bottom") << 1 << 1 << QPoint(50, 190) << int(Qt::Key_Down) << true << QPoint(50, 192);
        QTest::newRow("4x: one picture pixel") << 4 << 1 << QPoint(50, 50) << int(Qt::Key_Right) << false << QPoint(51, 50);
        QTest::newRow("1/2: ten picture pixels") << 1 << 2 << QPoint(50, 50) << int(Qt::Key_Up) << true << QPoint(50, 40);
    }
    void arrowsNudgeWithinThePicture()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(QPoint, from);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QPoint, to);
        RunningProgram program;
        QCOMPARE(program.main().picMain->CanvasSize(), QSize(305, 193));
        placeOutline(program, {{20, 20}, from});
        const ZoomLevel level{in, out};
        zoomTo(program, level);
        const EditingState before = editingState(program);
        const size_t steps = Outline.history().steps();

        pressInMainWindow(program, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(outlinePoints(), (Points{{20, 20}, to}));
        QCOMPARE(int(Outline.CurrentVertex()), 1);
        if (to == from) {
            QCOMPARE(Outline.history().steps(), steps);
            return;
        }
        QVERIFY(drawnAt(program, onScreen(level, to)));
        compareUndoAndRedo(program, before);
    }

    // Nudges of one vertex in a row are one step; anything else between them starts another,
    // and a run that comes back where it began leaves none.
    void aRunOfNudgesIsOneStep()
    {
        RunningProgram program;
        placeOutline(program, {{50, 50}, {100, 100}});
        for (int i = 0; i < 3; ++i)
            pressInMainWindow(program, Qt::Key_Right);
        pressInMainWindow(program, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(outlinePoints()[1], QPoint(103, 110));
        clickAt(program, {50, 50}, Qt::RightButton);
        pressInMainWindow(program, Qt::Key_Left);
        clickAt(program, {103, 110}, Qt::RightButton);
        pressInMainWindow(program, Qt::Key_Up);
        pressInMainWindow(program, Qt::Key_Down);
        QCOMPARE(outlinePoints(), (Points{{49, 50}, {103, 110}}));
        QVERIFY(!Outline.history().canRedo());

        pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(outlinePoints(), (Points{{50, 50}, {103, 110}}));
        pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(outlinePoints(), (Points{{50, 50}, {100, 100}}));
        pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(outlinePoints(), (Points{{50, 50}, {103, 110}}));
        // After an undo a nudge is a new step, not the undone one's.
        pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
        pressInMainWindow(program, Qt::Key_Right);
        QCOMPARE(outlinePoints(), (Points{{50, 50}, {101, 100}}));
        pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(outlinePoints(), (Points{{50, 50}, {100, 100}}));
    }

    // A vertex off the picture (from an opened file) comes nearer, never jumps in.
    void aVertexOffThePictureOnlyComesNearer()
    {
        RunningProgram program;
        const QString path = writeFile(folder_, "outside.txt", collisionFileText({{20, 20}, {400, 250}}, 1));
        QVERIFY(dropFiles(&program.main(), {5, 5}, {path}));
        QTRY_COMPARE(int(Outline.LastVertex()), 1);
        pressInMainWindow(program, Qt::Key_Right);
        pressInMainWindow(program, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(outlinePoints()[1], QPoint(400, 250));
        pressInMainWindow(program, Qt::Key_Left);
        pressInMainWindow(program, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(outlinePoints()[1], QPoint(399, 240));
    }

    void dragShowsTheVertexLiveAndPlacesItOnRelease_data()
    {
        addLevels();
        QTest::newRow("1:1") << 1 << 1;
        QTest::newRow("4x") << 4 << 1;
        QTest::newRow("1/2") << 1 << 2;
    }
    void dragShowsTheVertexLiveAndPlacesItOnRelease()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        RunningProgram program;
        const Points points{{30, 30}, {120, 30}, {120, 90}};
        placeOutline(program, points);
        const ZoomLevel level{in, out};
        zoomTo(program, level);
        const EditingState before = editingState(program);
        const size_t steps = Outline.history().steps();
        PictureBox *canvas = program.main().picMain;
        const QPoint press = onScreen(level, points[2]) + QPoint(2, -3);
        moveTo(canvas, press);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, press);

        const QPoint screens[] = {press + QPoint(10, -20), onScreen(level, {150, 60}) + QPoint(1, 0)};
        for (const QPoint &screen : screens) {
            moveTo(canvas, screen, Qt::LeftButton);
            const QPoint held = pictureUnder(level, screen);
            QCOMPARE(outlinePoints()[2], held);
            QVERIFY(drawnAt(program, onScreen(level, held)));
            QVERIFY(!drawnAt(program, onScreen(level, points[2])));
            QCOMPARE(Outline.history().steps(), steps);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, screens[1]);
        QCOMPARE(outlinePoints(), (Points{points[0], points[1], pictureUnder(level, screens[1])}));
        QCOMPARE(Outline.history().steps(), steps + 1);
        compareUndoAndRedo(program, before);
    }

    // A press beside the marker drags nothing: the release places the vertex, as ever.
    void aPressOffTheMarkerOnlyClicks()
    {
        RunningProgram program;
        placeOutline(program, Square);
        const EditingState before = editingState(program);
        PictureBox *canvas = program.main().picMain;
        pressAndMove(canvas, {30, 97}, {60, 70});
        QCOMPARE(difference(editingState(program), before), QString());
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {60, 70});
        QCOMPARE(outlinePoints()[3], QPoint(60, 70));
    }

    // Let go off the canvas, a drag places nothing: the vertex and the overlay are as before.
    void aDragLetGoOffTheCanvasPutsTheVertexBack()
    {
        RunningProgram program;
        placeOutline(program, Square);
        const EditingState before = editingState(program);
        PictureBox *canvas = program.main().picMain;
        pressAndMove(canvas, {30, 90}, {60, 70});
        QCOMPARE(outlinePoints()[3], QPoint(60, 70));
        moveTo(canvas, {-5, 70}, Qt::LeftButton);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, {-5, 70});
        QCOMPARE(difference(editingState(program), before), QString());
        QVERIFY(!Outline.history().canRedo());
        QCOMPARE(Outline.history().steps(), size_t(Square.size() * 2 - 1));
    }

    // After each change of the current vertex, however it came, its number shows beside its
    // marker for a second, in the zoom level's box; the overlay stays as it was.
    void theCurrentVertexShowsItsNumberBriefly_data()
    {
        addLevels();
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("shown");
        QTest::newRow("right click") << 1 << 1 << "pick" << 1;
        QTest::newRow("right click, 4x") << 4 << 1 << "pick" << 1;
        QTest::newRow("scroll bar") << 1 << 1 << "scroll bar" << 2;
        QTest::newRow("typed") << 1 << 1 << "typed" << 0;
        QTest::newRow("Add New Vertex") << 1 << 1 << "add" << 4;
        QTest::newRow("undo") << 1 << 1 << "undo" << 3;
        QTest::newRow("Delete") << 1 << 1 << "delete" << 1;
        QTest::newRow("Insert, 4x") << 4 << 1 << "insert" << 2;
    }
    void theCurrentVertexShowsItsNumberBriefly()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(QString, how);
        QFETCH(int, shown);
        RunningProgram program;
        placeOutline(program, Square);
        const ZoomLevel level{in, out};
        zoomTo(program, level);
        program.main().canvasView()->scrollToShow(QPointF(onScreen(level, Square[1])), QPointF(30, 20));
        clickAt(program, onScreen(level, Square[1]), Qt::RightButton);
        auto *note = program.main().canvasView()->viewport()->findChild<QLabel *>(QStringLiteral("currentVertexNote"));
        QVERIFY(note);
        note->hide();
        const EditingState before = editingState(program);
        QLineEdit *box = program.tools().txtVertices;
        if (how == "pick") {
            clickAt(program, onScreen(level, Square[1]) + QPoint(2, 2), Qt::RightButton);
        } else if (how == "scroll bar") {
            clickScrollBarArrow(program.tools().sclVerticeNum, true);
        } else if (how == "typed") {
            box->selectAll();
            QTest::keyClicks(box, "0");
        } else if (how == "add") {
            clickScrollBarArrow(program.tools().sclVerticeNum, true);
            clickScrollBarArrow(program.tools().sclVerticeNum, true);
            note->hide();
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        } else if (how == "undo") {
            pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
        } else if (how == "delete") {
            pressInMainWindow(program, Qt::Key_Delete);
        } else {
            pressInMainWindow(program, Qt::Key_Insert);
        }
        QCOMPARE(int(Outline.CurrentVertex()), shown);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString::number(shown));
        const Vertex &vertex = Outline.Vertices()[size_t(shown)];
        const QPoint beside = onScreen(level, {vertex.X, vertex.Y}) + QPoint(7, 7);
        QCOMPARE(note->pos(), program.main().picMain->mapTo(note->parentWidget(), beside));
        if (how == "pick" || how == "scroll bar" || how == "typed")
            QCOMPARE(editingState(program).overlay, before.overlay);
        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 5000);
    }

private:
    QTemporaryDir folder_;
};

int main(int argc, char *argv[])
{
    return quorvaneTestMain<EditingTest>(argc, argv);
}

#include "test_editing.moc"
