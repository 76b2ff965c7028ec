// SPDX-License-Identifier: MIT
// Tracing and checking inside the editor, through real keys on the real windows: Ctrl+T
// replaces the outline by the one quorvane-outline trace writes for the picture, byte for
// byte, in one undo step; F7 walks through the problems quorvane-outline check finds, each
// shown on the canvas and named, at 1:1 and zoomed.
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "toolkit/VScrollBar.h"
#include "support/EditingState.h"
#include "support/FileDrop.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/Sprites.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace PolygonColVar;

namespace {

struct Step {
    int vertex;
    QString problem;
};
using Walk = QList<Step>;

void pressIn(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
    }
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
}

// Opens a file as a user drops it on the main window: a picture loads, anything else opens
// as an outline.
void dropOnMainWindow(RunningProgram &program, const QString &path)
{
    QVERIFY(dropFiles(&program.main(), {3, 3}, {path}));
    QCoreApplication::sendPostedEvents(&program.main(), QEvent::MetaCall);
}

void selectInToolBar(RunningProgram &program, int vertex)
{
    QLineEdit *box = program.tools().txtVertices;
    box->selectAll();
    QTest::keyClicks(box, QString::number(vertex));
    QCOMPARE(int(Outline.CurrentVertex()), vertex);
}

QLabel *problemNote(RunningProgram &program)
{
    return program.main().findChild<QLabel *>(QStringLiteral("problemNote"));
}


SeenMessage nothingToTrace(const QString &text)
{
    SeenMessage box;
    box.title = QStringLiteral("Nothing to Trace");
    box.text = text;
    box.icon = QMessageBox::NoIcon;
    box.buttons = QMessageBox::Ok;
    box.seen = true;
    return box;
}

const QString NoPicture = QStringLiteral("No picture is loaded: load one with Load Image, then trace it.");
const QString NothingOpaque = QStringLiteral("No pixel is opaque, so there is nothing to trace.");

// Two opaque squares on transparent, the right one the larger: trace writes the larger alone.
QImage twoSquares()
{
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(10, 10, 20, 20, Qt::black);
    painter.fillRect(50, 10, 60, 60, Qt::black);
    return image;
}

// The blob with a bar of faint red across it, too transparent to count, though its colour
// stands out from the window's background that the canvas lays it over.
QImage blobWithFaintBar()
{
    QImage image = sprites::lobedBlob(5, 160);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(0, 70, 160, 20, QColor(255, 0, 0, 100));
    return image;
}

QImage transparent()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A vertex at 1:1 or zoomed: whether its centre shows in the canvas's view; for one off the
// canvas, the canvas's nearest point to it.
bool shownInView(RunningProgram &program, int vertex)
{
    PictureBox *canvas = program.main().picMain;
    QWidget *view = program.main().canvasView()->viewport();
    const Vertex &v = Outline.Vertices()[size_t(vertex)];
    const ZoomLevel level = canvas->Zoom();
    const QPoint centre(std::clamp(int(level.centreOnScreen(v.X)), 0, canvas->width() - 1),
                        std::clamp(int(level.centreOnScreen(v.Y)), 0, canvas->height() - 1));
    return view->rect().contains(canvas->mapTo(view, centre));
}

// Every kind of problem on a 1600 x 1200 picture, larger than the window, so that the canvas
// scrolls to each: vertex 5 lies on edge 0 (touching it twice), edge 4 crosses edge 1,
// vertices 3 and 4 repeat, vertex 6 is off the picture and vertex 7 was never placed.
const QList<QPoint> Tangled{{100, 100}, {1500, 100}, {100, 1100}, {1500, 1100},
                            {1500, 1100}, {800, 100}, {-20, 600}, {0, 0}};
const Walk TangledProblems{
    {0, "edges 0 (vertex 0 to 1) and 4 (vertex 4 to 5) touch at (800, 100)"},
    {0, "edges 0 (vertex 0 to 1) and 5 (vertex 5 to 6) touch at (800, 100)"},
    {1, "edges 1 (vertex 1 to 2) and 4 (vertex 4 to 5) cross at about (1033.33, 433.33)"},
    {3, "vertices 3 and 4 are both at (1500, 1100)"},
    {6, "vertex 6 at (-20, 600) lies outside the 1600 x 1200 picture"},
    {7, "vertex 7 is at (0, 0), where a vertex not yet placed stays"},
};

QByteArray collisionText(const QList<QPoint> &points)
{
    QByteArray bytes;
    const auto line = [&bytes](int v) { bytes += (v < 0 ? "-" : " ") + QByteArray::number(std::abs(v)) + " \r\n"; };
    line(int(points.size()) - 1);
    for (QPoint p : points) {
        line(p.x());
        line(p.y());
    }
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TraceAndCheckTest : public QObject
{
    Q_OBJECT

private slots:
    // A folder of its own for each test and each row.
    void init()
    {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void traceIsTheToolsOutline_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("inToolBar");
        QTest::newRow("a sprite with alpha") << sprites::lobedBlob(5, 160) << false;
        QTest::newRow("alpha, not colour, tells what is opaque") << blobWithFaintBar() << false;
        QTest::newRow("no alpha: against the top-left pixel's colour") << sprites::quadrilateralOnBlue() << false;
        QTest::newRow("two regions: the larger") << twoSquares() << false;
        QTest::newRow("given in the ToolBar") << twoSquares() << true;
    }
    // What the editor saves after Ctrl+T is the file trace writes; undo brings back the outline
    // drawn before it, and redo the trace.
    void traceIsTheToolsOutline()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, inToolBar);
        const QString pictureFile = folder_->filePath(QStringLiteral("sprite.png"));
        QVERIFY(picture.save(pictureFile, "PNG"));
        const QString traced = folder_->filePath(QStringLiteral("traced.txt"));
        QCOMPARE(QProcess::execute(QStringLiteral(QUORVANE_OUTLINE), {"trace", pictureFile, traced}), 0);

        RunningProgram program;
        dropOnMainWindow(program, pictureFile);
        for (QPoint p : {QPoint(5, 5), QPoint(30, 8), QPoint(12, 25)}) {
            if (p.x() != 5)
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(p);
        }
        const EditingState before = editingState(program);

        pressIn(inToolBar ? static_cast<QWidget *>(&program.tools()) : &program.main(), Qt::Key_T, Qt::ControlModifier);
        const QString saved = folder_->filePath(QStringLiteral("saved.txt"));
        QCOMPARE(clickAnsweringFileDialog(program.tools().cmdSave, saved).seen, false);
        QCOMPARE(readFile(saved), readFile(traced));
        // As after opening a file: the last vertex current, the whole outline drawn.
        const EditingState after = editingState(program);
        QCOMPARE(after.currentVertex, after.lastVertex);
        QCOMPARE(after.text, QString::number(after.lastVertex));
        const Vertex &first = Outline.Vertices()[0];
        QCOMPARE(program.main().picMain->layer().pixel(first.X, first.Y), qRgb(255, 0, 0));

        pressIn(&program.main(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(difference(editingState(program), before), QString());
        pressIn(&program.main(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(difference(editingState(program), after), QString());
    }

    void nothingToTraceSaysSo_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<SeenMessage>("message");
        QTest::newRow("no picture") << QImage() << nothingToTrace(NoPicture);
        QTest::newRow("nothing opaque") << transparent() << nothingToTrace(NothingOpaque);
    }
    void nothingToTraceSaysSo()
    {
        QFETCH(QImage, picture);
        QFETCH(SeenMessage, message);
        RunningProgram program;
        if (!picture.isNull()) {
            const QString pictureFile = folder_->filePath(QStringLiteral("empty.png"));
            QVERIFY(picture.save(pictureFile, "PNG"));
            dropOnMainWindow(program, pictureFile);
        }
        program.clickCanvasAt({20, 10});
        const EditingState before = editingState(program);
        const size_t steps = Outline.history().steps();
        SeenMessage seen;
        {
            ModalAnswer box = closeNextMessage(seen);
            pressIn(&program.main(), Qt::Key_T, Qt::ControlModifier);
        }
        QCOMPARE(seen, message);
        QCOMPARE(difference(editingState(program), before), QString());
        QCOMPARE(Outline.history().steps(), steps);
    }

    void f7WalksThroughTheProblems_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<int>("start");
        QTest::addColumn<Walk>("walk");
        const Walk all = TangledProblems;
        // From the last vertex the walk wraps to the first problem and round again.
        QTest::newRow("1:1, from the last vertex, round and again")
            << 1 << 1 << 7 << (all + Walk{all[0], all[1]});
        QTest::newRow("1:1, from a vertex without a problem") << 1 << 1 << 2 << Walk{all[3], all[4], all[5], all[0]};
        QTest::newRow("1:1, from a vertex with two, after them") << 1 << 1 << 0 << Walk{all[2], all[3]};
        QTest::newRow("2x") << 2 << 1 << 7 << all;
        QTest::newRow("1/2") << 1 << 2 << 7 << all;
    }
    void f7WalksThroughTheProblems()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(int, start);
        QFETCH(Walk, walk);
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString pictureFile = folder_->filePath(QStringLiteral("large.png"));
        QVERIFY(picture.save(pictureFile, "PNG"));
        const QString outline = writeFile(*folder_, QStringLiteral("tangled.txt"), collisionText(Tangled));
        RunningProgram program;
        dropOnMainWindow(program, pictureFile);
        dropOnMainWindow(program, outline);
        QCOMPARE(int(Outline.LastVertex()), 7);
        program.main().resize(400, 300);
        const ZoomLevel level{in, out};
        for (int i = 0; i < 4 && program.main().picMain->Zoom() != level; ++i)
            pressIn(&program.main(), out > 1 ? Qt::Key_Minus : Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(program.main().picMain->Zoom(), level);
        selectInToolBar(program, start);
        const size_t steps = Outline.history().steps();

        for (const Step &step : walk) {
            pressIn(&program.main(), Qt::Key_F7);
            QCOMPARE(int(Outline.CurrentVertex()), step.vertex);
            QCOMPARE(program.tools().txtVertices->text(), QString::number(step.vertex));
            QCOMPARE(program.tools().sclVerticeNum->Value(), step.vertex);
            QVERIFY2(shownInView(program, step.vertex), qPrintable(step.problem));
            QCOMPARE(problemNote(program)->text(), step.problem);
            QVERIFY(problemNote(program)->isVisible());
        }
        QCOMPARE(Outline.history().steps(), steps);
        QCOMPARE(readFile(outline), collisionText(Tangled));
    }

    // A clean outline: F7 says so and selects nothing else, in either window.
    void f7WithoutProblemsSaysSo()
    {
        RunningProgram program;
        for (QPoint p : {QPoint(20, 20), QPoint(120, 30), QPoint(60, 90)}) {
            if (p.x() != 20)
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(p);
        }
        selectInToolBar(program, 1);
        for (QWidget *window : {static_cast<QWidget *>(&program.main()), static_cast<QWidget *>(&program.tools())}) {
            pressIn(window, Qt::Key_F7);
            QCOMPARE(problemNote(program)->text(), QStringLiteral("No problems found"));
            QVERIFY(problemNote(program)->isVisible());
            QCOMPARE(int(Outline.CurrentVertex()), 1);
        }
    }

private:
    std::optional<QTemporaryDir> folder_;
};

QUORVANE_TEST_MAIN(TraceAndCheckTest)
#include "test_trace_and_check.moc"
