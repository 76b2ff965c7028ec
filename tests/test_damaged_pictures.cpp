// SPDX-License-Identifier: MIT
// Damaged and hostile files: a picture is loaded only when every pixel of it comes from the file,
// only a regular file is opened and nothing waits on one that is not, and a file whose load
// would go beyond the budget is refused from its header, before its decoder takes the memory.
#include "files/PictureLoader.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"
#include "support/Bitmaps.h"
#include "support/DamagedPictures.h"
#include "support/GifFiles.h"
#include "support/HostilePictures.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// The error number LoadPicture throws, or 0 when it loads.
int refusal(const QString &path)
{
    // Only ToolkitError is turned into a number. An exception of another type leaves this
    // function, so it cannot pass for a refusal.
    try {
        LoadPicture(path);
        return 0;
    } catch (const ToolkitError &error) {
        return error.number;
    }
}

// VmHWM is the kernel's high-water mark of the process's resident memory. A line such as "VmHWM:
// 51234 kB" loses its 6-character label and its padding, and the first word gives 51234. Where the
// file cannot be read there is no such line, and the result is -1.
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts the peak memory figure again from what the process holds now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs sets VmHWM back to the present resident size. The byte is flushed at
    // the latest when the QFile is destroyed on return, so read the new baseline only after this
    // call.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Qt Test runs each slot once for every row its _data partner adds, and QFETCH picks up the
// columns by name. Most slots write the row's bytes under a fixed name in dir_ and compare the
// number that refusal() gives.
class DamagedPicturesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void refusesEveryCutOfEveryBitmapKind_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (BitmapKind kind : AllBitmapKinds) {
            const QByteArray whole = bitmapFile(kind, {7, 5});
            // The cuts run from the empty file to the one that lacks a single byte. The whole file
            // is left out, since it is not damaged.
            for (qsizetype cut = 0; cut < whole.size(); ++cut)
                QTest::addRow("%s cut to %d of %d bytes", bitmapKindName(kind), int(cut), int(whole.size()))
                    << whole.left(cut);
        }
    }
    void refusesEveryCutOfEveryBitmapKind()
    {
        QFETCH(QByteArray, bytes);
        // The number matters as much as the refusal: the file opens normally, so the fault must be
        // reported as its content, not as file access.
        QCOMPARE(refusal(writeFile(dir_, QStringLiteral("cut.bmp"), bytes)), ToolkitErrorNumber::InvalidPicture);
    }

    void refusesDamagedBitmaps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const NamedFile &file : damagedBitmaps())
            QTest::newRow(file.name) << file.bytes;
    }
    void refusesDamagedBitmaps()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(refusal(writeFile(dir_, QStringLiteral("damaged.bmp"), bytes)), ToolkitErrorNumber::InvalidPicture);
    }

    void refusesDamagedPngsGifsAndJpegs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const NamedFile &file : damagedPngsGifsAndJpegs())
            QTest::newRow(file.name) << file.bytes;
        // Without its last byte, the trailer, a GIF still holds every pixel.
        const QByteArray gif = gifFile(noisePicture({5, 4}).convertToFormat(QImage::Format_Indexed8));
        // For a GIF of 60 bytes the cuts are 0 to 58, so each loses the trailer and at least one
        // byte before it.
        for (qsizetype cut = 0; cut < gif.size() - 1; ++cut)
            QTest::addRow("GIF cut to %d of %d bytes", int(cut), int(gif.size())) << gif.left(cut);
        // A PNG without its end chunk (the last 12 bytes) still holds every pixel.
        const QByteArray png = encodedPicture(noisePicture({9, 7}), "png");
        // The end chunk is a zero length, a type and a checksum of 4 bytes each. The longest cut
        // is 13 bytes short, so it also loses the last byte of the chunk before.
        for (qsizetype cut = 0; cut < png.size() - 12; ++cut)
            QTest::addRow("PNG cut to %d of %d bytes", int(cut), int(png.size())) << png.left(cut);
        const QByteArray jpeg = encodedPicture(noisePicture({64, 48}), "jpeg");
        const QByteArray progressive = encodedPicture(noisePicture({64, 48}), "jpeg", true);
        // Two bytes leave only the start marker. The end marker is two bytes too: size - 3 takes
        // it and one byte more, while size - 1 splits it and must still be refused. A cut of
        // exactly the end marker is not among the rows.
        for (const QByteArray *file : {&jpeg, &progressive})
            for (qsizetype cut : {qsizetype(2), qsizetype(200), file->size() / 2, file->size() - 3, file->size() - 1})
                QTest::addRow("%s cut to %d of %d bytes", file == &jpeg ? "JPEG" : "progressive JPEG", int(cut),
                              int(file->size()))
                    << file->left(cut);
    }
    void refusesDamagedPngsGifsAndJpegs()
    {
        QFETCH(QByteArray, bytes);
        // PNG, GIF and JPEG bytes all go under one name without a suffix, so the name gives no
        // hint of the format.
        QCOMPARE(refusal(writeFile(dir_, QStringLiteral("damaged"), bytes)), ToolkitErrorNumber::InvalidPicture);
    }

    void refusesWhatIsNotARegularFileAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
#ifdef Q_OS_UNIX
        for (const char *kind : {"named pipe", "named pipe with a writer that keeps it open", "socket",
                                 "/dev/null", "/dev/zero", "terminal", "folder", "link to a named pipe"})
#else
        // Windows' devices answer to their names in every folder.
        for (const char *kind : {"folder", "NUL", "CON", "COM1"})
#endif
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void refusesWhatIsNotARegularFileAtOnce()
    {
        QFETCH(QString, kind);
        // A folder of its own for each row keeps the name free: mkfifo() and bind() both fail on a
        // path that exists.
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("picture.bmp"));
        const QByteArray name = QFile::encodeName(path);
        // What the watchdog is given to free a load that is stuck. Kinds that need nothing undone
        // keep this empty one.
        std::function<void()> release = [] {};
#ifndef Q_OS_UNIX
        Q_UNUSED(name);
        if (kind == QLatin1String("folder"))
            path = dir.path();
        else
            path = dir.filePath(kind);
#else
        int writer = -1;
        int socket = -1;
        if (kind.contains(QLatin1String("named pipe"))) {
            // With O_NONBLOCK, opening the pipe for writing fails at once when nobody is reading,
            // so the release below cannot get stuck itself.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            // A reader blocked in open() goes on once a writer comes, and in read() once it goes.
            release = [name] { ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK)); };
            if (kind.contains(QLatin1String("writer"))) {
                writer = ::open(name.constData(), O_RDWR);
                // The reader finds a plausible start of a bitmap and then no end of file, as long
                // as this descriptor is open. Closing it is therefore the release, and the
                // exchange to -1 keeps the loop at the end from closing it twice.
                QCOMPARE(::write(writer, "BM0123456789012345678901234567", 30), 30);
                release = [&writer] { ::close(std::exchange(writer, -1)); };
            }
            if (kind.startsWith(QLatin1String("link"))) {
                // Only path moves to the link. The release still uses name, the pipe itself.
                path = dir.filePath(QStringLiteral("link.bmp"));
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("picture.bmp")), path));
            }
        } else if (kind == QLatin1String("socket")) {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address starts zeroed and one byte is held back, so the copied path stays
            // terminated.
            std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
            QVERIFY(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
            QVERIFY(::listen(socket, 1) == 0);
        } else if (kind == QLatin1String("terminal")) {
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            // The other end of the terminal cannot be opened until it is granted and unlocked.
            // Closing the master hangs it up, which ends a read blocked there.
            QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
            path = QString::fromLocal8Bit(::ptsname(master));
            release = [master] { ::close(master); };
        } else if (kind == QLatin1String("folder")) {
            path = dir.path();
        } else {
            // The device rows use their own name as the path.
            path = kind;
        }
#endif

        Watchdog watchdog(release);
        const int number = refusal(path);
        // Checked before the number, because a load freed by the watchdog may still end in the
        // expected refusal.
        QVERIFY2(!watchdog.stop(), "the load waited on it");
        QCOMPARE(number, ToolkitErrorNumber::FileAccess);
#ifdef Q_OS_UNIX
        for (int fd : {writer, socket})
            if (fd >= 0)
                ::close(fd);
#endif
    }

    void refusesFromTheHeaderWhatTheBudgetCannotHold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const NamedFile &file : picturesBeyondTheBudget())
            QTest::newRow(file.name) << file.bytes;
    }
    void refusesFromTheHeaderWhatTheBudgetCannotHold()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(dir_, QStringLiteral("claims"), bytes);
        if (!resetPeak())
            QSKIP("the peak memory figure cannot be reset here");
        // The test's own copy of the bytes is already in memory here, so the difference counts
        // only what the load adds. The limit below is 32 MiB.
        const long before = peakKilobytes();
        QCOMPARE(refusal(path), ToolkitErrorNumber::InvalidPicture);
        QVERIFY2(peakKilobytes() - before < 32 * 1024,
                 qPrintable(QStringLiteral("took %1 KiB before refusing").arg(peakKilobytes() - before)));
    }

    // Files that would make a decoder hold far more than their picture: text to inflate,
    // comments to keep, a second copy of the picture, scans to go through again and again. Each
    // loads or is refused as the one rule says, within its picture and a small allowance.
    // A GIF's codes are walked through a second descriptor while Qt decodes from the first: both
    // must read the file that was opened, even once another has taken its name.
    void theSecondReaderReadsTheFileOpened()
    {
#ifndef Q_OS_LINUX
        QSKIP("only Linux opens a file a second time: elsewhere the codes are walked before the decode");
#endif
        const QByteArray opened = gifFile(noisePicture({5, 4}).convertToFormat(QImage::Format_Indexed8));
        const QString path = writeFile(dir_, QStringLiteral("opened.gif"), opened);
        QFile file;
        openRegularFile(file, path);
        const QString other = writeFile(dir_, QStringLiteral("other.gif"), QByteArray("GIF89a, but another"));
        // The name now leads to the other file, while the open descriptor keeps the first one
        // alive. Opening by path again would read the wrong bytes.
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        QFile again;
        QVERIFY(openAgain(again, file));
        QCOMPARE(again.readAll(), opened);
        QVERIFY(file.seek(3));
        QCOMPARE(again.pos(), opened.size()); // a position of its own
    }

    void hostileFilesStayWithinTheirPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // 0 x 0: refused
        QTest::addColumn<bool>("clear");
        const qsizetype text = 7900 * 1000;
        QTest::newRow("PNG of 16 x 16, 100 zTXt chunks of 7.9 MB inflated before its data")
            << pngWithTextChunks(100, text) << QSize(16, 16) << false;
        QTest::newRow("PNG of 16 x 16, 100 zTXt chunks of 7.9 MB inflated after its data")
            << pngWithTextChunks(100, text, true) << QSize(16, 16) << false;
        QTest::newRow("GIF of 4096 x 4096 with a transparent colour")
            << transparentGif({4096, 4096}) << QSize(4096, 4096) << true;
        QTest::newRow("GIF of 1 x 1 whose codes give millions of pixels more")
            << gifWithCodesPastItsPixel(16 * 1024) << QSize(0, 0) << false;
        QTest::newRow("GIF of 1 x 1 whose frame of 16385 x 16384 gives every pixel")
            << gifWithFrameBeyondItsScreen({16385, 16384}) << QSize(0, 0) << false;
        QTest::newRow("GIF of 1 x 1 whose frame of 16 x 16 gives every pixel")
            << gifWithFrameBeyondItsScreen({16, 16}) << QSize(1, 1) << false;
        // 500 comments of 64 KiB come to 32000 KiB, more than the allowance of 24576 KiB and this
        // small picture together, so a decoder that keeps them fails the row.
        QTest::newRow("JPEG of 64 x 48 with 500 comments of 64 KiB")
            << jpegWithComments({64, 48}, 500) << QSize(64, 48) << false;
        QTest::newRow("progressive JPEG of 2000 x 2000, its last scan 5000 times more")
            << jpegWithRepeatedLastScan({2000, 2000}, 5000) << QSize(0, 0) << false;
    }
    void hostileFilesStayWithinTheirPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(bool, clear);
        const QString path = writeFile(dir_, QStringLiteral("hostile"), bytes);
        if (!resetPeak())
            QSKIP("the peak memory figure cannot be reset here");
        const long before = peakKilobytes();
        QImage picture;
        try {
            // A refusal leaves the picture null, with size 0 x 0. The one size comparison below
            // thus catches both a wrongly refused file and a wrongly loaded one.
            picture = LoadPicture(path);
        } catch (const ToolkitError &error) {
            QCOMPARE(error.number, ToolkitErrorNumber::InvalidPicture);
        }
        const long took = peakKilobytes() - before;
        QCOMPARE(picture.size(), size);
        // The last pixel shows that decoding reached the far corner. A refused row has no pixel to
        // ask for.
        if (!size.isEmpty())
            QCOMPARE(picture.pixelColor(size.width() - 1, size.height() - 1).alpha(), clear ? 0 : 255);
        // The shift turns bytes into KiB, the unit of the peak figure.
        const long allowed = long(pictureBytes(size) >> 10) + 24 * 1024;
        QVERIFY2(took < allowed, qPrintable(QStringLiteral("took %1 KiB, allowed %2").arg(took).arg(allowed)));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included here
// for the test to link.
QUORVANE_TEST_MAIN(DamagedPicturesTest)
#include "test_damaged_pictures.moc"
