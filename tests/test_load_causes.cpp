// SPDX-License-Identifier: MIT
// A load that fails, of a picture or of an outline, named on the command line as
// `quorvane FILE` names it: the box says only "Error opening File", the files log says which
// file and why, in the system's words, and a read that fails is never taken for the end of the
// file. Nothing changes.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "ui/CommandLine.h"
#include "support/Bitmaps.h"
#include "support/EditingState.h"
#include "support/FilesLog.h"
#include "support/GifFiles.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Faults in the system's calls are injected on POSIX systems only.
#ifdef Q_OS_UNIX
#include "support/FaultInjection.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif


namespace {

enum class Trouble { Missing, Folder, Unreadable, ReadError };

} // namespace

Q_DECLARE_METATYPE(Trouble)

namespace {

QImage indexedPicture(QSize size)
{
    QImage picture(size, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(250, 250, 250)});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, uint((x * 7 + y * 13) % 4));
    return picture;
}

const QByteArray Bitmap = bitmapFile(BitmapKind::Rgb24, {64, 48});
const QByteArray Outline = collisionFileText({{10, 20}, {120, 40}, {50, 90}}, 2);

constexpr char NoSuchFile[] = "cannot open the file: No such file or directory";
constexpr char IsAFolder[] = "not a regular file: Is a directory";
constexpr char MayNotRead[] = "cannot open the file: Permission denied";
constexpr char ReadFailed[] = "cannot read the file: Input/output error";

struct Seen {
    SeenMessage box;
    QStringList logged;
};

Seen openFromTheCommandLine(RunningProgram &program, const QString &path)
{
    Seen seen;
    const FilesLogCapture capture;
    ModalAnswer box = closeNextMessage(seen.box);
    CommandLineFiles({path.toStdString()}).open(program.main());
    seen.logged = FilesLogCapture::lines();
    return seen;
}

} // namespace

class LoadCausesTest : public QObject
{
    Q_OBJECT

private slots:
    // An error at `at` stands for a damaged block there: the reads before it go through, every
    // one from there on fails.
    void theLogNamesTheFileAndTheSystemsReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.bmp" << QByteArray() << Trouble::Missing << qint64(0) << NoSuchFile;
        QTest::newRow("a folder") << "folder.bmp" << QByteArray() << Trouble::Folder << qint64(0) << IsAFolder;
#ifdef Q_OS_UNIX
        QTest::newRow("an unreadable picture") << "locked.bmp" << Bitmap << Trouble::Unreadable << qint64(0) << MayNotRead;
        QTest::newRow("an unreadable outline") << "locked.txt" << Outline << Trouble::Unreadable << qint64(0) << MayNotRead;

        // Each decoder reads in its own way; none takes the error for the file's end.
        const QByteArray rle = bitmapFile(BitmapKind::Rle8, {64, 48});
        const QByteArray palettePng = encodedPicture(indexedPicture({64, 48}), "png");
        const QByteArray truecolourPng = encodedPicture(noisePicture({64, 48}), "png");
        const QByteArray jpeg = encodedPicture(noisePicture({64, 48}), "jpeg");
        const QByteArray gif = gifFile(indexedPicture({64, 48}));
        // Large enough that telling it from a picture reads only its first bytes.
        const QByteArray outline = collisionFileText(std::vector<Vertex>(32768, Vertex{30, 40}), 32767);
        const auto readError = [](const char *tag, const char *name, const QByteArray &bytes, qint64 at) {
            QTest::newRow(tag) << name << bytes << Trouble::ReadError << at << ReadFailed;
        };
        readError("a read error in the first bytes, where the format is told", "first.bmp", Bitmap, 0);
        readError("a read error in a bitmap's pixels", "pixels.bmp", Bitmap, Bitmap.size() / 2);
        readError("a read error in an RLE bitmap's codes", "codes.bmp", rle, rle.size() - 8);
        readError("a read error in a palette PNG's data", "palette.png", palettePng, palettePng.size() / 2);
        readError("a read error in a truecolour PNG's data", "noise.png", truecolourPng, truecolourPng.size() / 2);
        readError("a read error in a JPEG's scan", "noise.jpg", jpeg, jpeg.size() / 2);
        readError("a read error in a GIF's codes", "codes.gif", gif, gif.size() / 2);
        readError("a read error in an outline", "outline.txt", outline, outline.size() / 2);
        // Every pixel read already: a decoder that took the error for the end would show them.
        readError("a read error in a palette PNG's last chunk", "end.png", palettePng, palettePng.size() - 6);
        readError("a read error in a truecolour PNG's last chunk", "end-noise.png", truecolourPng, truecolourPng.size() - 6);
        readError("a read error at a GIF's last byte", "end.gif", gif, gif.size() - 1);
#endif
    }
    void theLogNamesTheFileAndTheSystemsReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Trouble, trouble);
        QFETCH(qint64, at);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (trouble == Trouble::Folder)
            QVERIFY(QDir().mkdir(path));
        else if (trouble != Trouble::Missing)
            writeFile(path, bytes);
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        const EditingState editing = editingState(program);
        const qint64 picture = program.main().picMain->Picture().cacheKey();

        Seen seen;
        {
#ifdef Q_OS_UNIX
            std::optional<ScopedFault> injected;
            // Root opens whatever the mode says: the system's refusal is injected instead.
            if (trouble == Trouble::Unreadable && ::geteuid() == 0)
                injected.emplace(Fault{FaultyCall::Open, dir.path(), 0, EACCES, {}});
            else if (trouble == Trouble::Unreadable)
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
            if (trouble == Trouble::ReadError)
                injected.emplace(Fault{FaultyCall::Read, dir.path(), at, EIO, {}});
#else
            Q_UNUSED(at);
#endif
            seen = openFromTheCommandLine(program, path);
        }
        QCOMPARE(seen.box, failureBox(QStringLiteral("Error opening File")));
        QCOMPARE(seen.logged, QStringList{QStringLiteral("Error opening File: %1: %2 (error 75)").arg(path, reason)});
        QCOMPARE(difference(editingState(program), editing), QString());
        QCOMPARE(program.main().picMain->Picture().cacheKey(), picture);

        // The file itself is sound: without its fault it opens.
        if (trouble == Trouble::Unreadable || trouble == Trouble::ReadError) {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            seen = openFromTheCommandLine(program, path);
            QVERIFY2(!seen.box.seen, qPrintable(seen.logged.join(u'\n')));
            QVERIFY(name.endsWith(u".txt") ? int(PolygonColVar::Outline.LastVertex()) > 0 : program.main().picMain->Picture().cacheKey() != picture);
        }
    }

};

QUORVANE_TEST_MAIN(LoadCausesTest)
#include "test_load_causes.moc"
