// SPDX-License-Identifier: MIT
// Opening a collision file by dropping it on either window or naming it on the command line:
// the outline replaces the vertex list and shows at once; a file that is no outline changes
// nothing and says so.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "ui/CommandLine.h"
#include "support/Bitmaps.h"
#include "support/EditingState.h"
#include "support/FileDrop.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace PolygonColVar;

namespace {

// qRgb sets alpha to 255, so this equals only an opaque red pixel. An overlay pixel nobody has
// drawn on reads as QRgb(0), fully transparent, which is how the tests tell drawn from bare.
constexpr QRgb Red = qRgb(255, 0, 0);

// Three vertices give a highest index of 2. The untouched program has 0 and placeTwoVertices
// leaves 1, so a LastVertex of 2 can only have come from this outline.
const std::vector<Vertex> Triangle{{10, 20}, {120, 40}, {50, 90}};

// The header of a collision file holds the highest vertex index, not the count: three vertices are
// written as 2, and 32768 vertices as 32767, the largest value an int16_t can hold. The vector
// needs at least one vertex, as the index is its size less one.
QByteArray outlineBytes(const std::vector<Vertex> &vertices)
{
    return collisionFileText(vertices, int16_t(vertices.size() - 1));
}

// Where a drop lands on each of the targets a user may aim at, in its window's coordinates.
struct Target {
    // The top-level window that receives the drop, not the control under the cursor.
    QWidget *window;
    QPoint at;
};

// Finds the control that a data row names and returns its centre as a point in its window. A name
// that matches none of the first three falls through to the label, so "tool window label" is never
// compared and a misspelt row would aim there too.
Target dropTarget(RunningProgram &program, const QString &name)
{
    // The casts give the branches of the conditional one common type, since the controls are of
    // different widget classes.
    QWidget *control = name == "canvas"       ? static_cast<QWidget *>(program.main().picMain)
                       : name == "text box"   ? program.tools().txtVertices
                       : name == "button"     ? static_cast<QWidget *>(program.tools().cmdSave)
                                              : program.tools().Label1;
    // The drop goes to the window, so the control's own centre has to be translated into the
    // window's coordinates.
    QWidget *window = control->window();
    return {window, control->mapTo(window, control->rect().center())};
}

// Two vertices placed and the second one selected, drawn on a loaded picture.
void placeTwoVertices(RunningProgram &program)
{
    // The first click places vertex 0. Adding a vertex appends vertex 1 at (0, 0) and selects it,
    // and the second click moves it to (60, 70). That makes the last undoable step a move from X =
    // 0 to X = 60, which the undo checks rely on.
    program.clickCanvasAt({30, 30});
    QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
    program.clickCanvasAt({60, 70});
}

// Presses Ctrl+Z in the given window. Activation is granted by the window system some time after
// the request, so it is waited for: a key pressed before that might not reach the window's
// shortcuts.
void undo(QWidget *window)
{
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
}

// What a refused file must leave as it was: the editing state, the loaded picture and the sizes of
// canvas and main window. Taken before and after a drop, two of these are compared as a whole.
struct Surroundings {
    EditingState editing;
    // The image's cache key rather than its pixels. It changes when the picture is replaced, so
    // even a reload of identical pixels would show.
    qint64 picture;
    QSize canvas;
    QSize window;
    // The defaulted comparison takes in each field, so a field added here is checked without
    // further work.
    bool operator==(const Surroundings &) const = default;
};

// Call it once the program is in the state to be kept; a click or a load after it would show up as
// a difference.
Surroundings surroundings(RunningProgram &program)
{
    return {editingState(program), program.main().picMain->Picture().cacheKey(),
            program.main().picMain->size(), program.main().size()};
}

} // namespace

// Drives the program's windows within the test process and reads the result from the shared
// Outline and from the controls. Each test builds its own RunningProgram and counts on starting
// from a single vertex. Qt Test runs a slot once for each row of the slot with the same name and
// _data added.
class OpenOutlineTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and each data row. The folder is one for the
    // whole class, so files written by one test are still there for the next, and names have to
    // differ or be overwritten.
    void init() { QVERIFY(folder_.isValid()); }

    void aDroppedOutlineReplacesTheListAndShowsAtOnce_data()
    {
        // The names are those dropTarget knows. Two windows and several kinds of control are tried
        // because a child widget under the cursor could otherwise swallow the drop.
        QTest::addColumn<QString>("target");
        for (const char *target : {"canvas", "text box", "button", "tool window label"})
            QTest::newRow(target) << QString::fromLatin1(target);
    }
    void aDroppedOutlineReplacesTheListAndShowsAtOnce()
    {
        QFETCH(QString, target);
        RunningProgram program;
        const QString path = writeFile(folder_, "triangle.txt", outlineBytes(Triangle));
        // A picture of 200 x 150 contains all three triangle vertices, the largest being X = 120
        // and Y = 90, so their overlay pixels can be read below.
        writeFile(path + ".bmp", bitmapFile(BitmapKind::Rgb24, {200, 150}));
        QVERIFY(clickAnsweringFileDialog(program.tools().cmdLoad, path + ".bmp").seen == false);
        placeTwoVertices(program);

        const Target to = dropTarget(program, target);
        // The answer to a message box is set up before the drop. A modal box appearing with nobody
        // to close it would hold up the test instead of failing it.
        SeenMessage seen;
        ModalAnswer anyBox = closeNextMessage(seen);
        QVERIFY(dropFiles(to.window, to.at, {path}));
        // The outline may be opened only after the drop call has returned, so its arrival is
        // waited for. The message check comes after this wait, when a box would have been seen.
        QTRY_COMPARE(int(Outline.LastVertex()), 2);
        QVERIFY(!seen.seen);

        for (int i = 0; i <= 2; ++i) {
            QCOMPARE(Outline.Vertices()[i].X, Triangle[i].X);
            QCOMPARE(Outline.Vertices()[i].Y, Triangle[i].Y);
        }
        // The vertex selected after opening is the last one, index 2, although index 1 was
        // selected before. The text box and the range and value in the editing state have to
        // follow it.
        QCOMPARE(int(Outline.CurrentVertex()), 2);
        const EditingState state = editingState(program);
        QCOMPARE(state.text, QStringLiteral("2"));
        QCOMPARE(state.max, 2);
        QCOMPARE(state.value, 2);
        // The new outline is drawn and nothing is left of the old one.
        for (const Vertex &v : Triangle)
            QCOMPARE(state.overlay.pixel(v.X, v.Y), Red);
        // (60, 70) was the old selected vertex. It lies inside the new triangle but well off its
        // edges, which pass x = 60 at y of about 29 and 83, so nothing new may colour it.
        QCOMPARE(state.overlay.pixel(60, 70), QRgb(0));
        // The next click places the selected vertex, the last one.
        program.clickCanvasAt({90, 100});
        // Vertex 2 moves from (50, 90) to the clicked X of 90, while vertex 0 keeps its 10: the
        // click edits the opened list and touches one vertex of it.
        QCOMPARE(Outline.Vertices()[2].X, int16_t(90));
        QCOMPARE(Outline.Vertices()[0].X, int16_t(10));
    }

    void aFileThatIsNoOutlineChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Tells the test what to create at the path: "file" writes the bytes, "folder" and "fifo"
        // make those, and "missing" creates nothing.
        QTest::addColumn<QString>("kind");
        // The rows that follow damage this valid text in one way each, so a refusal can be put
        // down to that one change.
        const QByteArray good = outlineBytes(Triangle);
        // The copy matters: replace works in place, and the rows below still need the undamaged
        // text.
        QTest::newRow("LF without CR") << QByteArray(good).replace("\r\n", "\n") << "file";
        // A line ends in a blank, CR and LF. Taking three bytes off leaves the last number whole
        // but without its line end.
        QTest::newRow("cut short") << good.left(good.size() - 3) << "file";
        QTest::newRow("a line too many") << good + " 5 \r\n" << "file";
        QTest::newRow("negative count") << QByteArray("-1 \r\n 5 \r\n 5 \r\n") << "file";
        QTest::newRow("empty") << QByteArray() << "file";
        QTest::newRow("text") << QByteArray("hello\n") << "file";
        // The header of a 24-bit bitmap takes 54 bytes, so 100 bytes keep it intact with 46 bytes
        // of pixels where 64 x 48 needs 9216. It is recognisable as a picture and still cannot be
        // loaded.
        QTest::newRow("damaged picture") << bitmapFile(BitmapKind::Rgb24, {64, 48}).left(100) << "file";
        // The largest outline and one byte more: refused unread.
        QByteArray large = outlineBytes(std::vector<Vertex>(32768, Vertex{-32768, -32768}));
        QTest::newRow("too large") << large + " " << "file";
        QTest::newRow("missing") << QByteArray() << "missing";
        QTest::newRow("folder") << QByteArray() << "folder";
#ifdef Q_OS_UNIX
        // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
        // here does, so a program that simply opened the path would hang.
        QTest::newRow("named pipe") << QByteArray() << "fifo";
#endif
    }
    void aFileThatIsNoOutlineChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        RunningProgram program;
        placeTwoVertices(program);
        // The row's tag becomes the file name, which keeps the rows apart in the shared folder:
        // "cut short" is written as cut-short.txt.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        QString path = folder_.filePath(name);
        if (kind == "file")
            path = writeFile(folder_, name + ".txt", bytes);
        else if (kind == "folder")
            QVERIFY(QDir(path).mkpath("."));
#ifdef Q_OS_UNIX
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        // Taken after the two vertices are placed, so it describes a program with work in it that
        // a refused file could spoil.
        const Surroundings before = surroundings(program);

        // Both windows take drops, so the same path is dropped on each in turn and compared with
        // the same snapshot. The second pass also shows that the first refusal left nothing
        // behind.
        for (QWidget *window : {static_cast<QWidget *>(&program.main()), static_cast<QWidget *>(&program.tools())}) {
            SeenMessage seen;
            ModalAnswer box = closeNextMessage(seen);
            QVERIFY(dropFiles(window, {5, 5}, {path}));
            // The box may come after the drop has returned. Waiting until it has been answered
            // makes sure the refusal is over before the state is compared.
            QTRY_VERIFY(box.answered());
            QCOMPARE(seen, failureBox("Error opening File"));
            QCOMPARE(surroundings(program), before);
        }
        // Nothing was recorded either: undo takes back the last click.
        undo(&program.main());
        // Undo brings vertex 1 back from 60 to 0, its place before the last click. Had a refused
        // drop recorded a step of its own, undo would have taken that back and X would still be
        // 60.
        QCOMPARE(Outline.Vertices()[1].X, int16_t(0));
    }

    // The largest size the format can express: 32768 vertices, whose highest index 32767 is the
    // top of the 16-bit range. Any count kept in 16 bits on the way would overflow here.
    void theLargestOutlineOpens()
    {
        RunningProgram program;
        std::vector<Vertex> outline(32768);
        // X runs from -5 to 294 and Y from 0 to 109, so neighbouring vertices differ and some lie
        // left of the canvas. The last one, 32767, is (62, 109).
        for (int i = 0; i < 32768; ++i)
            outline[i] = Vertex{int16_t(i % 300 - 5), int16_t(i / 300)};
        const QString path = writeFile(folder_, "largest.txt", outlineBytes(outline));
        QVERIFY(dropFiles(&program.main(), {5, 5}, {path}));
        QTRY_COMPARE(int(Outline.LastVertex()), 32767);
        QCOMPARE(int(Outline.CurrentVertex()), 32767);
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("32767"));
        QCOMPARE(Outline.Vertices()[32767].X, outline[32767].X);
        QCOMPARE(Outline.Vertices().size(), size_t(32768));
    }

    // A picture dropped is loaded as Load Image loads it, and is no edit of the outline.
    void aDroppedPictureLoadsAsLoadImageDoes()
    {
        RunningProgram program;
        placeTwoVertices(program);
        const EditingState before = editingState(program);
        // The canvas takes the picture's size, so 240 x 180 serves below as the sign that loading
        // has finished.
        const QString path = writeFile(folder_, "picture.png", encodedPicture(noisePicture({240, 180}), "png"));
        QVERIFY(dropFiles(&program.tools(), {5, 5}, {path}));
        QTRY_COMPARE(program.main().picMain->size(), QSize(240, 180));
        // noisePicture has to give the same pixels for the same size, as the expected value is
        // made by calling it again.
        QCOMPARE(program.main().picMain->Picture().pixel(7, 9), noisePicture({240, 180}).pixel(7, 9));
        QCOMPARE(editingState(program).vertices, before.vertices);
        undo(&program.main());
        QCOMPARE(Outline.Vertices()[1].X, int16_t(0)); // the last click, not the picture
        QCOMPARE(program.main().picMain->size(), QSize(240, 180));
    }

    // A picture and an outline dropped together: both open.
    void aPictureAndAnOutlineTogether()
    {
        RunningProgram program;
        const QString picture = writeFile(folder_, "both.bmp", bitmapFile(BitmapKind::Rgb24, {180, 120}));
        const QString outline = writeFile(folder_, "both.txt", outlineBytes(Triangle));
        // Only the outline is waited for. The picture is named first and its size is then compared
        // at once, so it must be open by the time the outline is.
        QVERIFY(dropFiles(&program.main(), {5, 5}, {picture, outline}));
        QTRY_COMPARE(int(Outline.LastVertex()), 2);
        QCOMPARE(program.main().picMain->size(), QSize(180, 120));
    }

    // Text dragged from an editor is no file: the windows do not take it.
    void textIsNoFile()
    {
        RunningProgram program;
        // The text is itself a valid outline of one vertex at (5, 5). It is refused for being text
        // and not a file, not for what it says.
        QVERIFY(!dropText(&program.main(), {5, 5}, QStringLiteral(" 0 \r\n 5 \r\n 5 \r\n")));
        QCOMPARE(Outline.Vertices().size(), size_t(1));
    }

    // The command line's files open as a drop of them does, each told by its contents: an
    // outline alone, a second picture, the outline named first, and one picture twice, read
    // twice.
    void filesOnTheCommandLineOpenByTheirContents_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // 2 where the triangle is expected to open, 0 where only pictures are named and the single
        // starting vertex stays.
        QTest::addColumn<int>("lastVertex");
        QTest::addColumn<QSize>("picture");
        // A default QSize is (-1, -1) and so not valid. It marks the rows in which the picture has
        // to stay as it was at the start.
        const QSize none;
        QTest::newRow("outline alone") << QStringList{"outline.txt"} << 2 << none;
        QTest::newRow("picture, outline") << QStringList{"wide.bmp", "outline.txt"} << 2 << QSize(200, 150);
        QTest::newRow("outline, picture") << QStringList{"outline.txt", "wide.bmp"} << 2 << QSize(200, 150);
        // The pictures open in the order given, so the last one named is the one left on the
        // canvas.
        QTest::newRow("two pictures") << QStringList{"wide.bmp", "small.bmp"} << 0 << QSize(120, 80);
        QTest::newRow("one picture twice") << QStringList{"small.bmp", "small.bmp"} << 0 << QSize(120, 80);
        // After "--" an argument with a leading dash is a file name. Without it, "-x" would be
        // read as an option.
        QTest::newRow("a file named like an option") << QStringList{"--", "-x"} << 2 << none;
    }
    void filesOnTheCommandLineOpenByTheirContents()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, lastVertex);
        QFETCH(QSize, picture);
        writeFile(folder_, "outline.txt", outlineBytes(Triangle));
        writeFile(folder_, "-x", outlineBytes(Triangle));
        writeFile(folder_, "wide.bmp", bitmapFile(BitmapKind::Rgb24, {200, 150}));
        writeFile(folder_, "small.bmp", bitmapFile(BitmapKind::Rgb24, {120, 80}));
        const QString before = QDir::currentPath();
        // The rows name files without a folder, so they are found only while this is the current
        // folder. It is put back right after the files are opened, before checks that could leave
        // the test early.
        QVERIFY(QDir::setCurrent(folder_.path()));
        std::vector<std::string> line{"quorvane"};
        for (const QString &argument : arguments)
            line.push_back(argument.toStdString());
        const CommandLine read = readCommandLine(line);
        QCOMPARE(read.fault, std::string());

        RunningProgram program;
        // Remembered before anything is opened, because the size of the starting picture is not
        // otherwise known here.
        const QSize untouched = program.main().picMain->Picture().size();
        SeenMessage seen;
        ModalAnswer anyBox = closeNextMessage(seen);
        // The results are read without waiting, unlike after a drop: open has to finish its work
        // before it returns.
        CommandLineFiles(read.files).open(program.main());
        QDir::setCurrent(before);
        QVERIFY2(!seen.seen, qPrintable(seen.text));
        QCOMPARE(int(Outline.LastVertex()), lastVertex);
        if (lastVertex == 2)
            QCOMPARE(Outline.Vertices()[1].X, Triangle[1].X);
        QCOMPARE(program.main().picMain->Picture().size(), picture.isValid() ? picture : untouched);
    }

#ifdef Q_OS_UNIX
    // A name that is no UTF-8 is opened by its own bytes, from the command line and from a
    // drop; beside it lies the file its UTF-8 spelling (U+FFFD for the byte) would open.
    void aNameThatIsNoUtf8OpensItsOwnFile_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("command line") << false;
        QTest::newRow("drop") << true;
    }
    void aNameThatIsNoUtf8OpensItsOwnFile()
    {
        QFETCH(bool, dropped);
        // Paths are put together as bytes from here on. Going through QString would replace the
        // byte that is not UTF-8 and name another file.
        const QByteArray folder = QFile::encodeName(folder_.path());
        const QByteArray name = folder + "/pic\xe9.txt";
        // Plain system calls are used because QFile takes its name as a QString, which cannot
        // carry the byte \xe9.
        const auto writeBytes = [](const QByteArray &path, const QByteArray &bytes) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            ::close(fd);
        };
        // QTemporaryDir removes what it finds by Qt's names, which cannot spell the byte: the
        // file goes by its own name.
        const auto removeFile = qScopeGuard([&name] { ::unlink(name.constData()); });
        writeBytes(name, outlineBytes(Triangle));
        // The bytes ef bf bd are U+FFFD in UTF-8, the character a lossy conversion puts in place
        // of \xe9. This neighbour has two vertices, so opening it by mistake would give a last
        // index of 1 instead of 2.
        writeBytes(folder + "/pic\xef\xbf\xbd.txt", outlineBytes({{1, 2}, {3, 4}}));

        RunningProgram program;
        SeenMessage seen;
        ModalAnswer anyBox = closeNextMessage(seen);
        if (dropped) {
            // The byte travels as %E9 in the address, while the slashes are left as they are. CR
            // LF ends a line of a URI list.
            const QByteArray uri = "file://" + name.toPercentEncoding("/") + "\r\n";
            QVERIFY(dropUriList(program.main().window(), {10, 10}, uri));
        } else {
            CommandLineFiles(readCommandLine({"quorvane", name.toStdString()}).files).open(program.main());
        }
        // Either outcome ends the wait, so a refusal is reported with the box's text straight away
        // and not as a timeout.
        QTRY_VERIFY(seen.seen || Outline.LastVertex() != 0);
        QVERIFY2(!seen.seen, qPrintable(seen.text));
        QCOMPARE(int(Outline.LastVertex()), 2);
        QCOMPARE(Outline.Vertices()[1].X, Triangle[1].X);
    }
#endif

    // What QApplication is handed: its own options with their values, never a file.
    void qtOptionsGoToQtAndFilesStayFiles_data()
    {
        // The command line is split into two lists, each keeping the order of the arguments. The
        // first element, the program's name, belongs to neither.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("forQt");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("style with a value") << QStringList{"-style", "fusion", "a.bmp"}
                                            << QStringList{"-style", "fusion"} << QStringList{"a.bmp"};
        // One or two dashes introduce the same option. "--platform" takes the next argument as its
        // value, "-style=fusion" brings its own, and "-reverse" has none, so nothing after these
        // is mistaken for a file.
        QTest::newRow("two dashes, and =") << QStringList{"a.bmp", "--platform", "xcb", "-style=fusion", "-reverse"}
                                           << QStringList{"--platform", "xcb", "-style=fusion", "-reverse"}
                                           << QStringList{"a.bmp"};
        QTest::newRow("after --") << QStringList{"--", "-style", "fusion"} << QStringList{}
                                  << QStringList{"-style", "fusion"};
        QTest::newRow("a lone dash is a file") << QStringList{"-"} << QStringList{} << QStringList{"-"};
    }
    void qtOptionsGoToQtAndFilesStayFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, forQt);
        QFETCH(QStringList, files);
        std::vector<std::string> line{"quorvane"};
        for (const QString &argument : arguments)
            line.push_back(argument.toStdString());
        const CommandLine read = readCommandLine(line);
        QCOMPARE(read.fault, std::string());
        // Turned into string lists so that QCOMPARE can compare them with the row's columns and
        // print both on a mismatch.
        const auto text = [](const std::vector<std::string> &list) {
            QStringList result;
            for (const std::string &item : list)
                result += QString::fromStdString(item);
            return result;
        };
        QCOMPARE(text(read.forQt), forQt);
        QCOMPARE(text(read.files), files);
    }

private:
    // Shared by the tests of the class and removed with its contents when the test object is
    // destroyed.
    QTemporaryDir folder_;
};

int main(int argc, char *argv[])
{
    return quorvaneTestMain<OpenOutlineTest>(argc, argv);
}

#include "test_open_outline.moc"
