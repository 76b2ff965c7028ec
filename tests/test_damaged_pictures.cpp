// Damaged and hostile files: a picture is loaded only when every pixel of it comes from the file,
// only a regular file is opened and nothing waits on one that is not, and a file whose load
// would go beyond the budget is refused from its header, before its decoder takes the memory.
#include "files/PictureLoader.h"
#include "platform/ToolkitError.h"
#include "support/Bitmaps.h"
#include "support/GifFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"
#include "support/Watchdog.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The error number LoadPicture throws, or 0 when it loads.
int refusal(const QString &path)
{
    try {
        LoadPicture(path);
        return 0;
    } catch (const ToolkitError &error) {
        return error.number;
    }
}

QByteArray rle8(const char *hex)
{
    return rleBitmapFile(8, {4, 3}, QByteArray::fromHex(hex));
}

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
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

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
            for (qsizetype cut = 0; cut < whole.size(); ++cut)
                QTest::addRow("%s cut to %d of %d bytes", bitmapKindName(kind), int(cut), int(whole.size()))
                    << whole.left(cut);
        }
    }
    void refusesEveryCutOfEveryBitmapKind()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(refusal(writeFile(dir_, QStringLiteral("cut.bmp"), bytes)), ToolkitErrorNumber::InvalidPicture);
    }

    void refusesDamagedBitmaps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray rgb24 = bitmapFile(BitmapKind::Rgb24, {7, 5});
        QTest::newRow("32 bits, 64 x 64, in 55 bytes") << bitmapHeaderClaiming({64, 64}, 32, 0).left(55);
        QTest::newRow("pixel data offset 0, inside the header")
            << patched32(bitmapHeaderClaiming({4, 32767}, 24, 0) + QByteArray(20, '\x40'), 10, 0);
        QTest::newRow("pixel data offset inside the palette")
            << patched32(bitmapFile(BitmapKind::Palette8, {7, 5}), 10, 14 + 40 + 512);
        QTest::newRow("pixel data offset past the end of the file") << patched32(rgb24, 10, rgb24.size() + 100);
        QTest::newRow("8 bits, 32767 rows claimed, 3 present")
            << patched32(bitmapFile(BitmapKind::Palette8, {7, 3}), 22, 32767);
        QTest::newRow("OS/2, height 65535") << patched16(bitmapFile(BitmapKind::Os2Rgb24, {7, 5}), 20, 65535);
        QTest::newRow("OS/2, width 65535") << patched16(bitmapFile(BitmapKind::Os2Rgb24, {7, 5}), 18, 65535);
        QTest::newRow("height of -2^31") << patched32(rgb24, 22, 0x80000000);
        QTest::newRow("two planes") << patched16(rgb24, 26, 2);
        QTest::newRow("a header of 41 bytes") << patched32(rgb24, 14, 41);
        QTest::newRow("24 bits with bit fields") << patched32(rgb24, 30, 3);
        QTest::newRow("bit fields of scattered bits") << patched32(bitmapFile(BitmapKind::Rgb565, {7, 5}), 54, 0xf00f);
        QTest::newRow("8 bits, a colour beyond a palette of 2") << patched32(bitmapFile(BitmapKind::Palette8, {7, 5}), 46, 2);
        QTest::newRow("4 bits, a palette of 17 colours") << patched32(bitmapFile(BitmapKind::Palette4, {7, 5}), 46, 17);
        QTest::newRow("RLE8, no end of bitmap") << rle8("0401 0000 0401");
        QTest::newRow("RLE8, ends inside literal pixels") << rle8("0004 0102");
        QTest::newRow("RLE8, ends inside a move") << rle8("0002 01");
        QTest::newRow("RLE8, a run leaves the row") << rle8("0501 0001");
        QTest::newRow("RLE8, two runs leave the row") << rle8("0301 0201 0001");
        QTest::newRow("RLE8, literal pixels leave the row") << rle8("0005 0102030201 00 0001");
        QTest::newRow("RLE8, a move leaves the row") << rle8("0002 0500 0001");
        QTest::newRow("RLE8, a move leaves the picture") << rle8("0002 0003 0001");
        QTest::newRow("RLE8, a line ends below the picture") << rle8("0000 0000 0000 0000 0001");
        QTest::newRow("RLE8, a run below the picture") << rle8("0000 0000 0000 0101 0001");
        QTest::newRow("RLE8, a colour beyond a palette of 4") << patched32(rle8("0405 0001"), 46, 4);
        QTest::newRow("RLE4, a run leaves the row") << rleBitmapFile(4, {4, 3}, QByteArray::fromHex("0512 0001"));
        QTest::newRow("RLE4, no end of bitmap") << rleBitmapFile(4, {4, 3}, QByteArray::fromHex("0412 0000"));
    }
    void refusesDamagedBitmaps()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(refusal(writeFile(dir_, QStringLiteral("damaged.bmp"), bytes)), ToolkitErrorNumber::InvalidPicture);
    }

    void refusesDamagedGifsAndJpegs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QImage indexed = noisePicture({5, 4}).convertToFormat(QImage::Format_Indexed8);
        const QByteArray gif = gifFile(indexed);
        // Without its last byte, the trailer, the file still holds every pixel.
        for (qsizetype cut = 0; cut < gif.size() - 1; ++cut)
            QTest::addRow("GIF cut to %d of %d bytes", int(cut), int(gif.size())) << gif.left(cut);
        QByteArray tall = gif;
        tall[768 + 13 + 7] = 5; // the picture claims 5 rows, its codes hold 4
        QTest::newRow("GIF whose codes end before its last pixel") << tall;
        GifLayout small;
        small.screen = {8, 8};
        small.globalTable = false;
        QTest::newRow("GIF on a larger screen, with no background colour") << gifFile(indexed, small);

        const QByteArray jpeg = encodedPicture(noisePicture({64, 48}), "jpeg");
        const QByteArray progressive = encodedPicture(noisePicture({64, 48}), "jpeg", true);
        for (const QByteArray *file : {&jpeg, &progressive}) {
            const char *kind = file == &jpeg ? "JPEG" : "progressive JPEG";
            for (qsizetype cut : {qsizetype(2), qsizetype(200), file->size() / 2, file->size() - 3, file->size() - 1})
                QTest::addRow("%s cut to %d of %d bytes", kind, int(cut), int(file->size())) << file->left(cut);
            QTest::addRow("%s whose data ends early, then ends as a whole file does", kind)
                << file->left(file->size() * 3 / 4) + QByteArray("\xff\xd9", 2);
        }
    }
    void refusesDamagedGifsAndJpegs()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(refusal(writeFile(dir_, QStringLiteral("damaged"), bytes)), ToolkitErrorNumber::InvalidPicture);
    }

    void refusesWhatIsNotARegularFileAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"named pipe", "named pipe with a writer that keeps it open", "socket",
                                 "/dev/null", "/dev/zero", "terminal", "folder", "link to a named pipe"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void refusesWhatIsNotARegularFileAtOnce()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("picture.bmp"));
        const QByteArray name = QFile::encodeName(path);
        std::function<void()> release = [] {};
        int writer = -1;
        int socket = -1;
        if (kind.contains(QLatin1String("named pipe"))) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            // A reader blocked in open() goes on once a writer comes, and in read() once it goes.
            release = [name] { ::close(::open(name.constData(), O_WRONLY | O_NONBLOCK)); };
            if (kind.contains(QLatin1String("writer"))) {
                writer = ::open(name.constData(), O_RDWR);
                QCOMPARE(::write(writer, "BM0123456789012345678901234567", 30), 30);
                release = [&writer] { ::close(std::exchange(writer, -1)); };
            }
            if (kind.startsWith(QLatin1String("link"))) {
                path = dir.filePath(QStringLiteral("link.bmp"));
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("picture.bmp")), path));
            }
        } else if (kind == QLatin1String("socket")) {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
            QVERIFY(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
            QVERIFY(::listen(socket, 1) == 0);
        } else if (kind == QLatin1String("terminal")) {
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
            path = QString::fromLocal8Bit(::ptsname(master));
            release = [master] { ::close(master); };
        } else if (kind == QLatin1String("folder")) {
            path = dir.path();
        } else {
            path = kind;
        }

        Watchdog watchdog(release);
        const int number = refusal(path);
        QVERIFY2(!watchdog.stop(), "the load waited on it");
        QCOMPARE(number, ToolkitErrorNumber::FileAccess);
        for (int fd : {writer, socket})
            if (fd >= 0)
                ::close(fd);
    }

    void refusesFromTheHeaderWhatTheBudgetCannotHold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QImage small = noisePicture({16, 16});
        QTest::newRow("progressive JPEG claiming 16383 x 16383, its coefficients beyond the budget")
            << jpegClaiming(small, {16383, 16383}, true);
        QTest::newRow("JPEG claiming 16384 x 16385") << jpegClaiming(small, {16384, 16385}, false);
        QTest::newRow("PNG of 16 bits a channel claiming 13000 x 13000, decoded at 8 bytes a pixel")
            << pngClaiming(small.convertToFormat(QImage::Format_RGBX64), {13000, 13000});
        QTest::newRow("PNG claiming 16384 x 16385") << pngClaiming(small, {16384, 16385});
        QTest::newRow("PNG claiming 40000 x 1") << pngClaiming(small, {40000, 1});
        GifLayout screen;
        screen.screen = {16385, 16384};
        QTest::newRow("GIF of one pixel on a screen of 16385 x 16384")
            << gifFile(small.convertToFormat(QImage::Format_Indexed8).copy(0, 0, 1, 1), screen);
        QTest::newRow("bitmap claiming 16385 x 16384") << bitmapHeaderClaiming({16385, 16384}, 24, 0);
        QTest::newRow("RLE8 bitmap claiming 16383 x 16383, its stream cut short")
            << bitmapHeaderClaiming({16383, 16383}, 8, 1).chopped(2);
    }
    void refusesFromTheHeaderWhatTheBudgetCannotHold()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(dir_, QStringLiteral("claims"), bytes);
        if (!resetPeak())
            QSKIP("the peak memory figure cannot be reset here");
        const long before = peakKilobytes();
        QCOMPARE(refusal(path), ToolkitErrorNumber::InvalidPicture);
        QVERIFY2(peakKilobytes() - before < 32 * 1024,
                 qPrintable(QStringLiteral("took %1 KiB before refusing").arg(peakKilobytes() - before)));
    }
};

QUORVANE_TEST_MAIN(DamagedPicturesTest)
#include "test_damaged_pictures.moc"
