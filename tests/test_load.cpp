// SPDX-License-Identifier: MIT
#include "files/PictureLoader.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "ui/CommandLine.h"
#include "ui/FileOpening.h"
#include "platform/ScreenFit.h"
#include "support/Bitmaps.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"
#include "support/WindowSystem.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <qpa/qwindowsysteminterface.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

// Named pipes and standing in for read() are POSIX matters.
#ifdef Q_OS_UNIX
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace PolygonColVar;

// Drives the running program through Load Image and checks the canvas, the window, the outline and
// the message boxes afterwards. The usual path is a picture written to a temporary folder, a
// RunningProgram, then load(), which answers the file dialog and reports the message box that
// followed, if one did. State that must survive a load is captured in a Look before and compared
// after. On Unix a replacement read() lets tests note the cursor during a read or hold the loading
// thread: a test closes readGate before it starts the load, and a callback opens it. The outline
// lives in the global Outline, which the helpers and tests read directly.
Q_DECLARE_METATYPE(BitmapKind)

namespace {

// Clicks Load Image and answers the file dialog with the path. The result's seen member is false
// when no message box came up, which the tests take as a load without complaint. A null path
// stands for cancelling the dialog.
SeenMessage load(RunningProgram &program, const QString &path, bool *dialogShown = nullptr)
{
    return clickAnsweringFileDialog(program.tools().cmdLoad, path, dialogShown);
}

// Takes the first scroll area found below the main window, so it relies on the canvas's own view
// being the one found; a second scroll area in that window could make the tests look at the wrong
// bars.
QScrollArea *canvasView(RunningProgram &program)
{
    return program.main().findChild<QScrollArea *>();
}

// A window lies inside the available area of its screen, frame included.
bool onTheScreen(const QWidget &window)
{
    // Where the program does not place its windows the answer is true without looking, so a test
    // that is about placement itself has to skip there, or it would pass without having checked
    // anything.
    return !programPlacesWindows() || window.screen()->availableGeometry().contains(window.frameGeometry());
}

// What a load that fails or is cancelled must leave untouched. It holds the window's size but not
// its position, and not the marks drawn over the picture, so a test that cares for those has to
// check them separately.
struct Look {
    // The image's cache key: copies of an unchanged image share it, and new or altered pixel data
    // gets another. Comparing it shows that the very same picture is still there, even against a
    // new one with equal pixels.
    qint64 picture;
    QSize canvas;
    QSize window;
    std::vector<Vertex> vertices;
    int current;
    bool operator==(const Look &other) const
    {
        // The vertex counts are compared before std::equal runs, as its three-iterator form reads
        // as many elements from the other vector as this one holds and would run past the end of a
        // shorter one.
        return picture == other.picture && canvas == other.canvas && window == other.window
               && current == other.current && vertices.size() == other.vertices.size()
               && std::equal(vertices.begin(), vertices.end(), other.vertices.begin(),
                             [](Vertex a, Vertex b) { return a.X == b.X && a.Y == b.Y; });
    }
};

// Takes the snapshot by value, the vertices included, so later changes to Outline do not reach a
// Look already taken.
Look look(RunningProgram &program)
{
    return {program.main().picMain->Picture().cacheKey(), program.main().picMain->size(),
            program.main().frameGeometry().size(), Outline.Vertices(), Outline.CurrentVertex()};
}

// The cursor Qt shows over a window: the application's override, or else the window's own.
Qt::CursorShape shownCursor(const QWidget &window)
{
    // The override cursor is null while none is set. When there is one, Qt shows it over all of
    // the application's windows, so it is asked for first and the window's own cursor counts only
    // without it.
    const QCursor *override = QGuiApplication::overrideCursor();
    return override ? override->shape() : window.windowHandle()->cursor().shape();
}

// Input as the window system hands it over: queued for the windows, and delivered only once the
// user-interface thread runs its event loop. Safe to give from another thread.
enum class Given { CanvasClick, AddVertexClick, TypedVertex, UndoInTheMainWindow };

// Gives a full left click at a point in the window's own coordinates, as three events: the pointer
// moves there, the button goes down, the button comes up. The handle must exist, so the window
// must have been shown or created before.
void giveClick(QWidget &window, QPoint at)
{
    QWindow *handle = window.windowHandle();
    // The event carries the position twice, within the window and on the screen, and the two have
    // to agree on the same point.
    const QPointF global = window.mapToGlobal(QPointF(at));
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queued>(handle, at, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    QWindowSystemInterface::handleMouseEvent<Queued>(handle, at, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    // The first button argument is the set of buttons held after the event, the second the one
    // that changed: on release nothing is held any more, while the left button is the one that
    // changed.
    QWindowSystemInterface::handleMouseEvent<Queued>(handle, at, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

// Gives a key press and its release. Modifiers travel as a state on the key itself, with no
// separate event for Ctrl. The text is what an input box would insert; shortcuts leave it empty.
void giveKey(QWidget &window, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Queued>(window.windowHandle(), QEvent::KeyPress, key, modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window.windowHandle(), QEvent::KeyRelease, key, modifiers, text);
}

// Turns one kind of input into window system events and returns at once, as they are only queued;
// the caller sees an effect only after the event loop has run. The point matters to CanvasClick
// alone.
void give(RunningProgram &program, Given given, QPoint onCanvas)
{
    frmMain &mainForm = program.main();
    frmTools &tools = program.tools();
    switch (given) {
    case Given::CanvasClick:
        // The event goes to the top-level window, so the canvas point is mapped into that window's
        // coordinates first; Qt then finds the canvas under it.
        giveClick(mainForm, mainForm.picMain->mapTo(&mainForm, onCanvas));
        break;
    case Given::AddVertexClick:
        giveClick(tools, tools.cmdAddVertex->mapTo(&tools, tools.cmdAddVertex->rect().center()));
        break;
    case Given::TypedVertex:
        // Ctrl+A selects what the box holds, so the 0 typed next replaces it: a box showing 1 ends
        // as 0, and not as 10 or 01. The keys reach the vertex box only if it has the tool
        // window's focus.
        giveKey(tools, Qt::Key_A, Qt::ControlModifier);
        giveKey(tools, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
        break;
    case Given::UndoInTheMainWindow:
        giveKey(mainForm, Qt::Key_Z, Qt::ControlModifier);
        break;
    }
}

} // namespace

// Lets Given be a column type for test data. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace, after the enum is complete.
Q_DECLARE_METATYPE(Given)

#ifdef Q_OS_UNIX
// While armed with a file's path, each read() of that file notes the cursor the program shows.
struct ReadWatch {
    QByteArray path;
    std::vector<Qt::CursorShape> cursors;
} readWatch;

// While closed on a file's path, reads of that file by other threads than the windows' wait
// until it opens: a load that takes as long as the test likes.
struct ReadGate {
    std::mutex mutex;
    std::condition_variable opened;
    QByteArray path;

    // Expects the encoded absolute path just as the system reports it for an open file, since the
    // comparison is byte for byte. A path that reaches the file through a symbolic link would not
    // match, and reads would pass.
    void close(const QByteArray &file)
    {
        const std::lock_guard lock(mutex);
        path = file;
    }
    // Opening a gate that is already open does no harm, so a test can open it in a callback and
    // once more after the load, whichever way the load ended.
    void open()
    {
        {
            const std::lock_guard lock(mutex);
            // The path is cleared under the lock, so a reader cannot check it, find it closed and
            // then miss the notification that comes before it starts to wait.
            path.clear();
        }
        // Wakes all waiting readers, since more than one read of the file may be held; each checks
        // the path again before it goes on.
        opened.notify_all();
    }
    // Runs once, on the loading thread, at the first read that the closed gate holds.
    void onHold(std::function<void()> hook)
    {
        const std::lock_guard lock(mutex);
        holding = std::move(hook);
    }
    // Called for every read() off the windows' thread, so it returns early when the gate is open
    // or the descriptor belongs to another file. Otherwise it runs the hook, if one is left, and
    // blocks until the gate opens.
    void waitIfClosed(int fd)
    {
        std::function<void()> hook;
        {
            const std::lock_guard lock(mutex);
            if (path.isEmpty())
                return;
            char link[64];
            char target[4096];
            // Linux lists each open descriptor as a link under /proc/self/fd, which gives the
            // file's path from its number. Where that folder does not exist readlink() fails, and
            // the read goes through unheld.
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            const ssize_t length = ::readlink(link, target, sizeof target - 1);
            // readlink() does not end its result with a null character, so the byte array is built
            // from the returned length. A length of zero or less means that no path was found.
            if (length <= 0 || QByteArray(target, length) != path)
                return;
            // Moves the hook out and leaves an empty one behind, so a second held read finds
            // nothing to run. It is called only after the lock is released: a hook may itself open
            // the gate, which would deadlock on this mutex.
            hook = std::exchange(holding, {});
        }
        if (hook)
            hook();
        std::unique_lock lock(mutex);
        // The condition is tested before the first wait, so if the hook has already opened the
        // gate this returns at once, although the notification is long past.
        opened.wait(lock, [this] { return path.isEmpty(); });
    }

private:
    // The hook waiting for the first held read; empty when none is set or when it has already run.
    std::function<void()> holding;
} readGate;

// Defined in the test program under the C library's name, so that Qt's calls to read() arrive
// here. It may note the cursor or hold the caller, but always hands the call on with its arguments
// unchanged, so the data read is the real data.
extern "C" ssize_t read(int fd, void *data, size_t size)
{
    using Read = ssize_t (*)(int, void *, size_t);
    // RTLD_NEXT finds the next definition after this one, the C library's own; a plain call to
    // read() here would call this function again without end. The static looks it up once, and C++
    // makes that initialisation thread-safe.
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    // Reads can happen before the application object exists, when there is no windows' thread to
    // compare with. That thread itself is never held, as it has to run the progress dialog and the
    // callbacks that open the gate.
    if (qApp && QThread::currentThread() != qApp->thread())
        readGate.waitIfClosed(fd);
    if (!readWatch.path.isEmpty() && QThread::currentThread() == qApp->thread()) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t length = ::readlink(link, target, sizeof target - 1);
        if (length > 0 && QByteArray(target, length) == readWatch.path) {
            // With no override cursor the arrow is noted, so a read made without the busy cursor
            // leaves a value that the test can tell from WaitCursor.
            const QCursor *cursor = QGuiApplication::overrideCursor();
            readWatch.cursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
        }
    }
    return real(fd, data, size);
}
#endif

// Qt Test runs each private slot as a test, and calls a slot of the same name ending in _data
// first to fill the rows it is repeated for. A QVERIFY or QCOMPARE that fails returns from the
// slot at once, so cleaning up belongs before the checks.
class LoadTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsEveryKindOfBitmap_data()
    {
        QTest::addColumn<BitmapKind>("kind");
        QTest::addColumn<QSize>("size");
        // A width of 37 leaves rows that do not fill whole 4-byte units, which BMP pads: 37 bits
        // take 5 bytes and are stored in 8, and 37 pixels of 24 bits take 111 bytes and are stored
        // in 112. Getting the padding wrong would skew the rows.
        QTest::newRow("1 bit") << BitmapKind::Mono1 << QSize(37, 23);
        QTest::newRow("4 bits") << BitmapKind::Palette4 << QSize(37, 23);
        QTest::newRow("8 bits") << BitmapKind::Palette8 << QSize(37, 23);
        QTest::newRow("RLE4") << BitmapKind::Rle4 << QSize(37, 23);
        // A run in RLE8 has a one-byte count, at most 255, so a row of 600 pixels cannot be a
        // single run.
        QTest::newRow("RLE8") << BitmapKind::Rle8 << QSize(600, 300);
        QTest::newRow("16 bits 555") << BitmapKind::Rgb555 << QSize(37, 23);
        QTest::newRow("16 bits 565") << BitmapKind::Rgb565 << QSize(37, 23);
        QTest::newRow("24 bits") << BitmapKind::Rgb24 << QSize(640, 480);
        QTest::newRow("24 bits top-down") << BitmapKind::Rgb24TopDown << QSize(37, 23);
        QTest::newRow("32 bits") << BitmapKind::Rgb32 << QSize(37, 23);
        QTest::newRow("32 bits V4 with alpha") << BitmapKind::Argb32V4 << QSize(37, 23);
        QTest::newRow("32 bits V5 with alpha") << BitmapKind::Argb32V5 << QSize(37, 23);
        QTest::newRow("OS/2") << BitmapKind::Os2Rgb24 << QSize(37, 23);
        QTest::newRow("one pixel") << BitmapKind::Rgb24 << QSize(1, 1);
        // The longest side that is accepted; refusesBadFilesAndChangesNothing has a picture of
        // 32768, one pixel more, that is refused.
        QTest::newRow("widest") << BitmapKind::Rgb24 << QSize(32767, 2);
        QTest::newRow("highest") << BitmapKind::Rgb24 << QSize(2, 32767);
    }
    void loadsEveryKindOfBitmap()
    {
        QFETCH(BitmapKind, kind);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("picture.bmp"), bitmapFile(kind, size));
        RunningProgram program;

        QVERIFY(!load(program, path).seen);
        PictureBox *canvas = program.main().picMain;
        QCOMPARE(canvas->size(), size);
        // Qt widens 5-bit channels by shifting (31 becomes 248), hence the tolerance.
        const auto near = [](QRgb a, QRgb b) {
            // The tolerance just covers the widening: 255 against 248 differs by 7, which is below
            // 8.
            return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8
                   && std::abs(qBlue(a) - qBlue(b)) < 8;
        };
        const QImage shown = canvas->grab().toImage();
        // The four corners show a picture stored upside down, mirrored or with shifted rows. For
        // the one-pixel picture all four are the same point.
        for (QPoint at : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                          QPoint(size.width() - 1, size.height() - 1)}) {
            // Checked twice: in the picture the canvas holds, and in what it paints, since either
            // could be right without the other.
            QVERIFY(near(canvas->Picture().pixel(at), bitmapColor(kind, size, at.x(), at.y())));
            QVERIFY(near(shown.pixel(at), bitmapColor(kind, size, at.x(), at.y())));
        }
    }

    void loadsTheCommonGameArtFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << "sprite.png" << QByteArray("png");
        QTest::newRow("JPEG") << "sprite.jpg" << QByteArray("jpeg");
        // The file's content is PNG whatever its name says, so this row passes only if the format
        // is found from the bytes and not from the suffix.
        QTest::newRow("PNG named .bmp") << "sprite.bmp" << QByteArray("png");
    }
    void loadsTheCommonGameArtFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The format is named outright, as save() would otherwise choose it from the suffix and
        // write a real BMP for sprite.bmp.
        QVERIFY(image.save(dir.filePath(name), format.constData()));
        RunningProgram program;
        QVERIFY(!load(program, dir.filePath(name)).seen);
        QCOMPARE(program.main().picMain->size(), QSize(64, 48));
        // JPEG does not keep colours exactly, so the blue channel only has to be high rather than
        // 255.
        QCOMPARE(qBlue(program.main().picMain->Picture().pixel(10, 10)) > 200, true);
    }

    void loadsAGif()
    {
        // Qt writes no GIF. This 2 x 1 GIF89a holds one red and one green pixel.
        const QByteArray gif = QByteArray::fromHex("474946383961" "0200" "0100" "800000"
                                                   "ff0000" "00ff00"
                                                   "2c" "00000000" "0200" "0100" "00"
                                                   "02" "02440a00" "3b");
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("two.gif"), gif);
        // Makes sure that Qt itself recognises the bytes as a GIF, so that a missing GIF plugin
        // fails here and is not mistaken for a fault of the load.
        QCOMPARE(QImageReader::imageFormat(path), QByteArray("gif"));
        RunningProgram program;
        QVERIFY(!load(program, path).seen);
        QCOMPARE(program.main().picMain->size(), QSize(2, 1));
        QCOMPARE(program.main().picMain->Picture().pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(program.main().picMain->Picture().pixel(1, 0), qRgb(0, 255, 0));
    }

    // The vertices keep their coordinates, so their marks stay over the new picture until the
    // next click draws the outline again.
    void loadingKeepsTheOutlineAndItsMarks()
    {
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({20, 20});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({40, 30});
        // Two vertices now exist, at (20, 20) and (40, 30), with the second one current.
        const std::vector<Vertex> before = Outline.Vertices();
        const QSize size(200, 150);
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("a.bmp"), bitmapFile(BitmapKind::Rgb24, size))).seen);

        QCOMPARE(Outline.Vertices().size(), before.size());
        QCOMPARE(Outline.CurrentVertex(), int16_t(1));
        QCOMPARE(Outline.LastVertex(), int16_t(1));
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("1"));
        QImage shown = program.main().picMain->grab().toImage();
        QCOMPARE(shown.pixel(23, 20), qRgb(255, 0, 0)); // the marks, over the new picture
        // Halfway between (20, 20) and (40, 30), so this pixel lies on the line joining the
        // vertices, while (23, 20) belongs to the mark of the first.
        QCOMPARE(shown.pixel(30, 25), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(100, 100), bitmapColor(BitmapKind::Rgb24, size, 100, 100));
        // The next click draws the outline again over the new picture.
        program.clickCanvasAt({60, 50});
        shown = program.main().picMain->grab().toImage();
        QCOMPARE(shown.pixel(63, 50), qRgb(255, 0, 0));
        // The second vertex has moved from (40, 30) to (60, 50). Its old mark at (43, 30) must
        // give way to the new picture's own pixel there, not to the old picture's.
        QCOMPARE(shown.pixel(43, 30), bitmapColor(BitmapKind::Rgb24, size, 43, 30));
    }

    // The client area shows the whole picture where the screen has room for it; otherwise
    // the window takes what the screen has, frame included, and the bars it then needs.
    void fitsTheClientAreaToThePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("down");
        // The rows depend on the screen and style the test runs with, so a program is started just
        // to measure them. It ends with this function, before the test starts its own.
        RunningProgram program;
        const QSize most = largestClientSize(&program.main());
        const int bar = program.main().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int w = most.width(), h = most.height();
        QTest::newRow("small") << QSize(120, 90) << QSize(120, 90) << false << false;
        QTest::newRow("tiny") << QSize(3, 2) << QSize(3, 2) << false << false;
        QTest::newRow("as large as fits") << most << most << false << false;
        // The picture is too wide by one pixel and needs the bar across. That bar takes height
        // from the view, so the window grows by the bar's thickness and no second bar is needed.
        QTest::newRow("a pixel too wide") << QSize(w + 1, 100) << QSize(w, 100 + bar) << true << false;
        QTest::newRow("a pixel too high") << QSize(100, h + 1) << QSize(100 + bar, h) << false << true;
        QTest::newRow("too high, room for its bar") << QSize(w - bar, h + 1) << QSize(w, h) << false << true;
        // One bar can force the other. With w = 800 and a bar of 16, the bar down leaves 784
        // pixels: a picture 784 wide still fits, as in the row before, while one of 785 needs the
        // bar across too.
        QTest::newRow("too high, no room for its bar") << QSize(w - bar + 1, h + 1) << QSize(w, h) << true << true;
        QTest::newRow("too wide, no room for its bar") << QSize(w + 1, h - bar + 1) << QSize(w, h) << true << true;
        QTest::newRow("larger than the screen") << QSize(3000, 2000) << QSize(w, h) << true << true;
    }
    void fitsTheClientAreaToThePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, client);
        QFETCH(bool, across);
        QFETCH(bool, down);
        QTemporaryDir dir;
        RunningProgram program;
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("p.bmp"), bitmapFile(BitmapKind::Rle8, picture))).seen);
        frmMain &main = program.main();
        QCOMPARE(main.picMain->size(), picture);
        // The window system may apply a new size later, so the window's size is waited for, while
        // the canvas's own size is right as soon as the load returns.
        QTRY_COMPARE(main.size(), client);
        QVERIFY(onTheScreen(main));
        QScrollArea *view = canvasView(program);
        QTRY_COMPARE(view->horizontalScrollBar()->isVisible(), across);
        QTRY_COMPARE(view->verticalScrollBar()->isVisible(), down);
        // Scrolled to its ends, the view shows the picture's bottom-right pixel in its corner.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // The last pixel is mapped into the view as it is now scrolled. It meets the corner only
        // if the scroll ranges are exact and no empty strip is left beside or below a picture that
        // fits.
        const QPoint corner = main.picMain->mapTo(view->viewport(), QPoint(picture.width() - 1, picture.height() - 1));
        QCOMPARE(corner, QPoint(view->viewport()->width() - 1, view->viewport()->height() - 1));
    }

    // A window the user left partly off the screen, or larger than it, comes back onto it.
    void theMainWindowEndsOnTheScreen_data()
    {
        QTest::addColumn<QRect>("before");
        QTest::newRow("left of the screen") << QRect(-580, 100, 400, 300);
        QTest::newRow("below it") << QRect(100, 5000, 400, 300);
        QTest::newRow("larger than it") << QRect(0, 0, 5000, 4000);
    }
    void theMainWindowEndsOnTheScreen()
    {
        QFETCH(QRect, before);
        // Without this onTheScreen() would be true whatever happened, and the test would pass
        // without checking.
        if (!programPlacesWindows())
            QSKIP("the compositor places the windows");
        QTemporaryDir dir;
        RunningProgram program;
        program.main().setGeometry(before);
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("w.bmp"), bitmapFile(BitmapKind::Rle8, {2000, 150}))).seen);
        QTRY_VERIFY(onTheScreen(program.main()));
        QVERIFY(onTheScreen(program.tools()));
    }

    void aSmallerImageShrinksTheWindow()
    {
        QTemporaryDir dir;
        RunningProgram program;
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("big.bmp"), bitmapFile(BitmapKind::Rgb24, {500, 350}))).seen);
        // Waits until the window really has the large size, so that the second load shrinks it
        // from there and not from a size still on its way.
        QTRY_COMPARE(program.main().size(), QSize(500, 350));
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("small.bmp"), bitmapFile(BitmapKind::Rgb24, {120, 90}))).seen);
        QCOMPARE(program.main().picMain->size(), QSize(120, 90));
        QTRY_COMPARE(program.main().size(), QSize(120, 90));
    }

    void usesTheImageDialogSettings()
    {
        RunningProgram program;
        QStringList filters;
        QString suffix;
        // Starts as a value other than the one expected, so the check below cannot pass unless the
        // dialog was really asked.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        // The click below returns only when the modal dialog has closed, so the settings are
        // copied while it is open and it is then rejected. The cast holds because the answer waits
        // for a QFileDialog.
        ModalAnswer answer(QFileDialog::staticMetaObject, [&](QWidget *modal) {
            auto *dialog = static_cast<QFileDialog *>(modal);
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            mode = dialog->fileMode();
            dialog->reject();
        });
        QTest::mouseClick(program.tools().cmdLoad, Qt::LeftButton);
        QVERIFY(answer.answered());
        QCOMPARE(filters, (QStringList{"Image Files (*.bmp)", "All Files (*)"}));
        QCOMPARE(suffix, QStringLiteral("bmp"));
        QCOMPARE(mode, QFileDialog::ExistingFile);
    }

    void cancelChangesNothing()
    {
        RunningProgram program;
        const Look before = look(program);
        bool dialogShown = false;
        QVERIFY(!load(program, QString(), &dialogShown).seen);
        // Without this the test would also pass if the button did nothing at all.
        QVERIFY(dialogShown);
        QVERIFY(look(program) == before);
    }

    void refusesBadFilesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = bitmapFile(BitmapKind::Rgb24, {50, 40});
        QTest::newRow("text") << "notes.txt" << QByteArray("just some words\r\n");
        QTest::newRow("empty file") << "empty.bmp" << QByteArray();
        // Thirty bytes end inside the headers, before any pixel data; the next row has whole
        // headers but loses the second half of the file.
        QTest::newRow("truncated header") << "cut.bmp" << good.left(30);
        QTest::newRow("truncated pixels") << "short.bmp" << good.left(good.size() / 2);
        QTest::newRow("zero size") << "zero.bmp" << bitmapHeaderClaiming({0, 0}, 24, 0);
        QTest::newRow("claims 60000 x 60000") << "huge.bmp" << bitmapHeaderClaiming({60000, 60000}, 24, 0);
        // Both sides are below 32767, so the limit on a side's length is not what refuses this
        // one.
        QTest::newRow("RLE bomb") << "bomb.bmp" << bitmapHeaderClaiming({30000, 30000}, 8, 1);
        // 64 x 64 pixels of 4 bytes need 16384 bytes of pixel data, and the whole file has 55.
        QTest::newRow("32 bits cut short") << "cut32.bmp" << bitmapFile(BitmapKind::Rgb32, {64, 64}).left(55);
        // Bytes 10 to 13 of a BMP file say where its pixels begin. Set to 0, they point back at
        // the file's own first byte.
        QTest::newRow("pixel data inside the header")
            << "offset.bmp" << patched32(bitmapHeaderClaiming({4, 32767}, 24, 0) + QByteArray(20, 'x'), 10, 0);
        QTest::newRow("RLE8 without its end") << "rle.bmp" << rleBitmapFile(8, {4, 3}, QByteArray::fromHex("0401 0000"));
        // In this older header the height is a 16-bit field at byte 20: 14 bytes of file header, 4
        // of header size and 2 of width come before it. The file has pixels for 5 rows only.
        QTest::newRow("OS/2, height 65535") << "os2.bmp" << patched16(bitmapFile(BitmapKind::Os2Rgb24, {7, 5}), 20, 65535);
        // At 4 bytes a pixel 16383 x 16383 takes 1,073,610,756 bytes, just under 1 GiB
        // (1,073,741,824), and neither side exceeds 32767, so the refusal cannot rest on those two
        // limits.
        QTest::newRow("progressive JPEG claiming 16383 x 16383")
            << "bomb.jpg" << jpegClaiming(QImage(16, 16, QImage::Format_RGB32), {16383, 16383}, true);
        QTest::newRow("wider than 32767") << "wide.bmp" << bitmapFile(BitmapKind::Rgb24, {32768, 1});
        // At 4 bytes a pixel this is 1,073,807,360 bytes, 65,536 above 1 GiB: exactly one column
        // of 16384 pixels too many. Both sides are within the limit for a side.
        QTest::newRow("above 1 GiB decoded") << "deep.bmp" << bitmapHeaderClaiming({16385, 16384}, 24, 0);
        QImage ppm(8, 8, QImage::Format_RGB32);
        ppm.fill(Qt::red);
        QByteArray ppmBytes;
        QBuffer buffer(&ppmBytes);
        buffer.open(QIODevice::WriteOnly);
        ppm.save(&buffer, "ppm");
        // The picture is sound and Qt has just written it, so it must be refused for its format
        // alone.
        QTest::newRow("a format outside the list") << "red.ppm" << ppmBytes;
    }
    void refusesBadFilesAndChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
#ifdef Q_OS_WIN
        // Windows keeps a folder that a file dialog watched from being removed for a moment
        // after the dialog; the test's own folder is then left to the system's temporary files.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support|QTemporaryDir: Unable to remove).*")));
#else
        // Any Qt warning now fails the test, so a bad file has to be refused without Qt
        // complaining in the log. The pattern matches every message except those that begin with
        // the words in the lookahead.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support).*")));
#endif
        QTemporaryDir dir;
        RunningProgram program;
        // A picture and a placed vertex come first, so that there is something for the failed load
        // to destroy.
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("first.bmp"), bitmapFile(BitmapKind::Rgb24, {80, 60}))).seen);
        program.clickCanvasAt({10, 10});
        const Look before = look(program);

        const SeenMessage seen = load(program, writeFile(dir, name, bytes));
        QCOMPARE(seen, failureBox(QStringLiteral("Error opening File")));
        // The busy cursor must be gone by the time the message shows, not only after it is closed.
        QVERIFY(!seen.busyCursor);
        QVERIFY(look(program) == before);
        // The mark of the vertex at (10, 10) is still drawn; Look does not cover the marks.
        QCOMPARE(program.main().picMain->layer().pixel(13, 10), qRgb(255, 0, 0));
    }

    void refusesANamedPipeAtOnce_data()
    {
        QTest::addColumn<bool>("writer");
        QTest::newRow("no writer") << false;
        QTest::newRow("a writer that sent 30 bytes and keeps it open") << true;
    }
    void refusesANamedPipeAtOnce()
    {
#ifndef Q_OS_UNIX
        QSKIP("a named pipe in a folder is a POSIX thing; Windows' pipes live apart, under \\\\.\\pipe\\");
#else
        QFETCH(bool, writer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pipe.bmp"));
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        // Stays -1 without a writer. The watchdog may close the descriptor and set this back to
        // -1, which is how the end of the test knows whether it still has one to close.
        int fd = -1;
        if (writer) {
            // Opening a pipe for writing alone would block until a reader came. Opened for both,
            // it succeeds at once on Linux and stays a writer that never ends, so a reader would
            // get 30 bytes and then wait.
            fd = ::open(name.constData(), O_RDWR);
            QCOMPARE(::write(fd, "BM0123456789012345678901234567", 30), 30);
        }
        RunningProgram program;
        const Look before = look(program);

        // Were the load to wait, on a writer in open() or on data in read(), this lets it go on.
        Watchdog watchdog([&fd, name] {
            ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK));
            ::close(std::exchange(fd, -1));
        });
        const SeenMessage seen = load(program, path);
        // The watchdog is stopped before the descriptor is looked at again, as its callback
        // changes the same variable. If it had to step in, the load had been waiting.
        QVERIFY2(!watchdog.stop(), "Load Image waited on the pipe");
        QCOMPARE(seen.text, QStringLiteral("Error opening File"));
        QVERIFY(look(program) == before);
        if (fd >= 0)
            ::close(fd);
#endif
    }

    void showsTheBusyCursorWhileItDecodes()
    {
#ifndef Q_OS_UNIX
        QSKIP("watches the cursor from a stand-in for the C library's read(), which Windows' Qt does not call");
#else
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("large.bmp"), bitmapFile(BitmapKind::Rgb24, {900, 700}));
        RunningProgram program;
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // Armed only for the load itself and cleared right after, so that other reads of the file
        // add nothing.
        readWatch.path = QFile::encodeName(path);
        const SeenMessage seen = load(program, path);
        readWatch.path.clear();
        QVERIFY(!seen.seen);
        // The loop below would pass over an empty list, so at least one read must have been seen
        // on the windows' thread.
        QVERIFY(!readWatch.cursors.empty());
        for (Qt::CursorShape cursor : readWatch.cursors)
            QCOMPARE(cursor, Qt::WaitCursor);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
#endif
    }

    // A load still decoding after half a second shows a progress dialog with Cancel over the
    // main window; Cancel ends the load as a cancelled file dialog does, and a load left to end
    // closes the dialog and shows its picture. So too for a picture named on the command line,
    // whose decode starts before its load waits for it.
    void aLongLoadShowsItsProgress_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("cancelled") << true << false;
        QTest::newRow("left to end") << false << false;
        QTest::newRow("command line, cancelled") << true << true;
        QTest::newRow("command line, left to end") << false << true;
    }
    void aLongLoadShowsItsProgress()
    {
#ifndef Q_OS_UNIX
        QSKIP("holds the load back from a stand-in for the C library's read(), which Windows' Qt does not call");
#else
        QFETCH(bool, cancel);
        QFETCH(bool, commandLine);
        QTemporaryDir dir;
        RunningProgram program;
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("first.bmp"), bitmapFile(BitmapKind::Rgb24, {120, 90}))).seen);
        // The Look is taken with the first picture in place, so a cancelled load has to leave that
        // picture and not an empty canvas.
        const Look before = look(program);
        const QString path = writeFile(dir, QStringLiteral("slow.bmp"), bitmapFile(BitmapKind::Rgb24, {300, 200}));

        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QWidget *parent = nullptr;
        bool hasCancel = false;
        // Runs while the dialog is up and the load is held. What it sees is stored and checked
        // later, since a failing check here would return from the callback only and leave the gate
        // closed.
        ModalAnswer answer(QProgressDialog::staticMetaObject, [&](QWidget *modal) {
            shownAfter = clock.elapsed();
            parent = modal->parentWidget();
            auto *button = modal->findChild<QPushButton *>();
            hasCancel = button && button->isVisible();
            // Cancel is clicked before the gate opens. In the other order the load could end first
            // and leave nothing to cancel.
            if (cancel && button)
                QTest::mouseClick(button, Qt::LeftButton);
            readGate.open();
        });
        // Closed before the load or the command line's early decode can start, or the file might
        // be read before the gate holds it.
        readGate.close(QFile::encodeName(path));
        clock.start();
        SeenMessage seen;
        if (commandLine) {
            // This way does not go through load(), so the message box is watched for here, to fill
            // the same result.
            ModalAnswer anyBox = closeNextMessage(seen);
            CommandLineFiles({path.toStdString()}).open(program.main());
        } else {
            seen = load(program, path);
        }
        // The callback has normally opened the gate already; this covers a load that returned
        // without the dialog, so that later tests do not find it closed.
        readGate.open();

        QVERIFY(answer.answered());
        QVERIFY(!seen.seen);
        // The dialog is due after 500 ms; 50 ms less is allowed for timers and clocks that do not
        // agree exactly.
        QVERIFY2(shownAfter >= 450, qPrintable(QStringLiteral("shown after %1 ms").arg(shownAfter)));
        QCOMPARE(parent, &program.main());
        QVERIFY(hasCancel);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        if (cancel) {
            QVERIFY(look(program) == before);
        } else {
            QCOMPARE(program.main().picMain->size(), QSize(300, 200));
            // Compares pixels with a separate decode of the same file, so a picture of the right
            // size but with the wrong content fails.
            QCOMPARE(program.main().picMain->Picture(), LoadPicture(path));
        }
#endif
    }

    void aQuickLoadShowsNoProgress()
    {
        QTemporaryDir dir;
        RunningProgram program;
        ModalAnswer answer(QProgressDialog::staticMetaObject, [](QWidget *modal) { modal->close(); }, {}, 2000);
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("quick.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 48}))).seen);
        // Gives a dialog that comes late, after the load is over, time to appear and be caught.
        QTest::qWait(100);
        QVERIFY(!answer.answered());
        QCOMPARE(program.main().picMain->size(), QSize(64, 48));
    }

    // The busy cursor stays over both windows while the progress dialog shows; the dialog
    // itself keeps the usual pointer for its Cancel.
    void theBusyCursorStaysOverBothWindowsUnderTheDialog()
    {
#ifndef Q_OS_UNIX
        QSKIP("holds the load back from a stand-in for the C library's read(), which Windows' Qt does not call");
#else
        QTemporaryDir dir;
        RunningProgram program;
        const QString path = writeFile(dir, QStringLiteral("slow.bmp"), bitmapFile(BitmapKind::Rgb24, {300, 200}));
        // The three start as a cursor that no check expects, so a callback that never ran cannot
        // pass for a right answer.
        Qt::CursorShape overMain = Qt::BlankCursor;
        Qt::CursorShape overTools = Qt::BlankCursor;
        Qt::CursorShape overDialog = Qt::BlankCursor;
        ModalAnswer answer(QProgressDialog::staticMetaObject, [&](QWidget *dialog) {
            // The cursors are read while the gate still holds the load; once it opens, the busy
            // cursor may be gone at any moment.
            overMain = shownCursor(program.main());
            overTools = shownCursor(program.tools());
            overDialog = shownCursor(*dialog);
            readGate.open();
        });
        readGate.close(QFile::encodeName(path));
        const SeenMessage seen = load(program, path);
        readGate.open();

        QVERIFY(answer.answered());
        QVERIFY(!seen.seen);
        QCOMPARE(overMain, Qt::WaitCursor);
        QCOMPARE(overTools, Qt::WaitCursor);
        QCOMPARE(overDialog, Qt::ArrowCursor);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(shownCursor(program.main()), Qt::ArrowCursor);
        QCOMPARE(program.main().picMain->size(), QSize(300, 200));
#endif
    }

    // Input given to either window while a picture loads was meant for the old picture: it is
    // dropped, not replayed once the new one shows; input given after the load is taken.
    void inputGivenDuringALoadIsDropped_data()
    {
        QTest::addColumn<Given>("given");
        QTest::addColumn<bool>("withProgress");
        for (const bool withProgress : {false, true}) {
            // Only names the rows; inside this loop it hides the helper function load().
            const char *const load = withProgress ? "a load with its progress dialog" : "a quick load";
            QTest::addRow("canvas click, %s", load) << Given::CanvasClick << withProgress;
            QTest::addRow("Add New Vertex click, %s", load) << Given::AddVertexClick << withProgress;
            QTest::addRow("vertex typed in the tool window, %s", load) << Given::TypedVertex << withProgress;
            QTest::addRow("Ctrl+Z in the main window, %s", load) << Given::UndoInTheMainWindow << withProgress;
        }
    }
    void inputGivenDuringALoadIsDropped()
    {
#ifndef Q_OS_UNIX
        QSKIP("holds the load back from a stand-in for the C library's read(), which Windows' Qt does not call");
#else
        QFETCH(Given, given);
        QFETCH(bool, withProgress);
        // On such systems the keys could go nowhere, and the input would seem dropped for the
        // wrong reason.
        if (given == Given::UndoInTheMainWindow && !programActivatesWindows())
            QSKIP("the main window's shortcuts take keys only while it is active, which the compositor decides");
        // Made here first: the input given from the loading thread takes Qt's default devices.
        QVERIFY(QInputDevice::primaryKeyboard());
        QVERIFY(QPointingDevice::primaryPointingDevice());
        QTemporaryDir dir;
        RunningProgram program;
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("old.bmp"), bitmapFile(BitmapKind::Rgb24, {200, 150}))).seen);
        program.clickCanvasAt({30, 40});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({60, 20});
        // The typed input needs the focus in the vertex box, which the clicks before may have
        // moved elsewhere.
        program.tools().txtVertices->setFocus();
        // The keys go to the window that has the keyboard; a window's shortcuts take them only
        // there.
        QWidget &active = given == Given::UndoInTheMainWindow ? static_cast<QWidget &>(program.main()) : program.tools();
        if (programActivatesWindows()) {
            active.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&active));
        }
        // The starting point: vertices at (30, 40) and (60, 20), the second one current. Each kind
        // of input would change this if it were taken.
        QCOMPARE(Outline.CurrentVertex(), int16_t(1));
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("1"));
        const std::vector<Vertex> vertices = Outline.Vertices();
        const QString path = writeFile(dir, QStringLiteral("new.bmp"), bitmapFile(BitmapKind::Rgb24, {300, 200}));

        // Given while the load is held at its first read, from the loading thread: the windows'
        // thread is waiting for the load and takes nothing until it is done.
        readGate.onHold([&] {
            // A click taken by mistake would move the current vertex from (60, 20) to (70, 50).
            // Without progress the gate opens right after the input; with it, the gate stays
            // closed until the dialog has shown.
            give(program, given, {70, 50});
            if (!withProgress)
                readGate.open();
        });
        ModalAnswer answer(QProgressDialog::staticMetaObject, [](QWidget *) { readGate.open(); });
        // Closed only after the hook is set, so that the first held read cannot come before it.
        readGate.close(QFile::encodeName(path));
        if (given == Given::UndoInTheMainWindow) {
            // As a picture dropped on the main window opens: the offscreen platform activates
            // no window again once a file dialog has closed.
            openPicture(program.main(), path, &program.main());
        } else {
            // Not a click on Load Image, which would take the keyboard's focus from the box.
            ModalAnswer dialog = answerFileDialog(path);
            // click() triggers the button without mouse events and so leaves the focus where it
            // was.
            program.tools().cmdLoad->click();
            QVERIFY(dialog.answered());
        }
        readGate.open();
        QCOMPARE(program.main().picMain->size(), QSize(300, 200));
        if (withProgress)
            QVERIFY(answer.answered());
        // Whatever input is still queued for the windows now reaches them.
        QWindowSystemInterface::flushWindowSystemEvents();
        // Without this the checks below could pass only because wrongly kept input had not been
        // delivered yet.
        QCoreApplication::processEvents();

        QCOMPARE(Outline.LastVertex(), int16_t(1));
        QCOMPARE(Outline.CurrentVertex(), int16_t(1));
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("1"));
        QCOMPARE(Outline.Vertices().size(), vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            // Compared one by one, as a replayed click changes coordinates and not the count.
            QCOMPARE(Outline.Vertices()[i].X, vertices[i].X);
            QCOMPARE(Outline.Vertices()[i].Y, vertices[i].Y);
        }

        // The windows take input again.
        if (programActivatesWindows()) {
            active.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&active));
        }
        // The same kind of input as before, now from the windows' own thread and with another
        // point, so its effect cannot be confused with the dropped one.
        give(program, given, {80, 60});
        switch (given) {
        case Given::CanvasClick:
            QTRY_COMPARE(Outline.Vertices()[1].X, int16_t(80));
            break;
        case Given::AddVertexClick:
            QTRY_COMPARE(Outline.LastVertex(), int16_t(2));
            break;
        case Given::TypedVertex:
            QTRY_COMPARE(Outline.CurrentVertex(), int16_t(0));
            break;
        case Given::UndoInTheMainWindow:
            // Undo takes back the click at (60, 20), made before the load, and X returns to 0: the
            // load has not emptied the undo history.
            QTRY_COMPARE(Outline.Vertices()[1].X, int16_t(0));
            break;
        }
#endif
    }

    void showsTransparentPartsOverTheBackground()
    {
        QTemporaryDir dir;
        RunningProgram program;
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("opaque.bmp"), bitmapFile(BitmapKind::Rgb24, {40, 30}))).seen);
        QImage clear(40, 30, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        clear.setPixel(5, 5, qRgba(0, 0, 255, 255));
        QVERIFY(!load(program, writeFile(dir, QStringLiteral("clear.png"), encodedPicture(clear, "png"))).seen);

        PictureBox *canvas = program.main().picMain;
        // A format without alpha: the background is already mixed into the picture the canvas
        // holds, and not left to each painting.
        QCOMPARE(canvas->Picture().format(), QImage::Format_RGB32);
        const QImage shown = canvas->grab().toImage();
        const QRgb background = canvas->palette().window().color().rgb();
        QCOMPARE(shown.pixel(0, 0), background); // not the red of the picture before
        QCOMPARE(shown.pixel(39, 29), background);
        QCOMPARE(shown.pixel(5, 5), qRgb(0, 0, 255));
    }

    // Every alpha value over a few colours, then a run of opaque pixels, one of clear ones and
    // a few at the end of each row: the canvas holds each pixel as Qt's painter lays the
    // background under it.
    void translucentPixelsMeetTheBackgroundAsQtsPainterLaysIt()
    {
        // 275 columns: 256 for the alpha values, 8 opaque, 8 clear and 3 at the end, so that a row
        // does not finish on a round number of pixels.
        QImage translucent(256 + 8 + 8 + 3, 4, QImage::Format_ARGB32);
        const QRgb colours[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 90, 17), qRgb(1, 128, 254)};
        for (int y = 0; y < translucent.height(); ++y) {
            // One colour a row, so the image's height must match the number of colours.
            const QRgb c = colours[y];
            for (int x = 0; x < translucent.width(); ++x) {
                // The last three columns, 272 to 274, get (x - 272) * 127, which is alpha 0, 127
                // and 254: a clear, a half and a nearly opaque pixel side by side.
                const int alpha = x < 256 ? x : x < 264 ? 255 : x < 272 ? 0 : (x - 272) * 127;
                translucent.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
            }
        }
        QTemporaryDir dir;
        RunningProgram program;
        const QString path = writeFile(dir, QStringLiteral("translucent.png"), encodedPicture(translucent, "png"));
        QVERIFY(!load(program, path).seen);

        const PictureBox *canvas = program.main().picMain;
        QImage laid = LoadPicture(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter under(&laid);
        // DestinationOver puts what is painted beneath what is there, so the fill shows through in
        // the measure that each pixel is transparent.
        under.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        under.fillRect(laid.rect(), canvas->palette().window().color());
        // The painter has to let go of the image before its format is changed.
        under.end();
        // Only relabels the data. Over an opaque background every pixel ends with alpha 255, where
        // premultiplied and plain colours are the same, so no conversion and no further rounding
        // is needed before the exact comparison.
        laid.reinterpretAsFormat(QImage::Format_RGB32);
        QCOMPARE(canvas->Picture(), laid);
    }

    void ourLimitHoldsWhateverTheEnvironmentSays()
    {
        // Qt's own default would refuse this 6000 x 6000 picture (about 137 MB decoded).
        qputenv("QT_IMAGEIO_MAXALLOC", "1");
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("large.bmp"), bitmapFile(BitmapKind::Rle8, {6000, 6000}));
        const QImage picture = LoadPicture(path);
        // Removed before the checks, as one that fails returns at once and would leave the
        // variable set for the tests that follow.
        qunsetenv("QT_IMAGEIO_MAXALLOC");
        QCOMPARE(picture.size(), QSize(6000, 6000));
        // The last pixel in the picture, so the decode must have reached the far corner and not
        // only reported the size.
        QCOMPARE(picture.pixel(5999, 5999), qRgb(255, 255, 255));
    }

    void oneImagePixelIsOneCanvasPixel()
    {
        QTemporaryDir dir;
        // Qt reads "@2x" in a name as a device pixel ratio of 2.
        const QString path = writeFile(dir, QStringLiteral("tile@2x.bmp"), bitmapFile(BitmapKind::Rgb24, {64, 32}));
        RunningProgram program;
        QVERIFY(!load(program, path).seen);
        QCOMPARE(program.main().picMain->size(), QSize(64, 32));
        QCOMPARE(program.main().picMain->Picture().devicePixelRatio(), 1.0);
    }

    void loadShowsAClosedMainWindowAgainAsItWas()
    {
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({30, 40});
        // Closing the main window leaves the program running, and its tool window with Load Image
        // stays usable.
        QVERIFY(program.main().close());
        // The address is kept to show later that the same tool window is still in use and no
        // second one was made.
        frmTools *toolsBefore = &program.tools();

        QVERIFY(!load(program, writeFile(dir, QStringLiteral("b.bmp"), bitmapFile(BitmapKind::Rgb24, {100, 80}))).seen);
        QVERIFY(program.main().isVisible());
        QVERIFY(!program.ended());
        QCOMPARE(&program.tools(), toolsBefore); // Form_Load did not run again
        QCOMPARE(Outline.Vertices()[0].X, int16_t(30)); // nor reset the vertices
        QCOMPARE(Outline.Vertices()[0].Y, int16_t(40));
        QCOMPARE(program.main().picMain->size(), QSize(100, 80));
    }

    void cancellingWithTheMainWindowClosedLeavesItClosed()
    {
        RunningProgram program;
        QVERIFY(program.main().close());
        // Only a load that brings a picture shows the closed main window again; a cancelled dialog
        // must not.
        QVERIFY(!load(program, QString()).seen);
        QVERIFY(!program.main().isVisible());
    }
};

QUORVANE_TEST_MAIN(LoadTest)
#include "test_load.moc"
