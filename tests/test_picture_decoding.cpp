// SPDX-License-Identifier: MIT
// Decoding well-formed pictures: every bitmap kind gives the pixels that Qt's own reader gives,
// every format is held at 32 bits with the pixels its decoder makes, and the pixels an RLE
// stream passes over are palette entry 0.
#include "files/PictureLoader.h"
#include "support/Bitmaps.h"
#include "support/GifFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QImageReader>
#include <QTemporaryDir>

// Puts LoadPicture against two references, Qt's own QImageReader and pixels the support helpers
// can compute for themselves. Each test writes the bytes of one picture into a temporary folder,
// loads that file and compares the format, the size or the pixels of the result. The slots ending
// in _data fill a table, and Qt Test runs the slot of the same name once per row, fetching the
// columns by name. Kinds and image formats travel through that table as variants, hence their
// registration as metatypes.
Q_DECLARE_METATYPE(BitmapKind)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// The two formats a loaded picture may have here: without alpha, and with premultiplied alpha.
// QImage's comparison takes the format into account, so a right picture in the wrong one of these
// still fails.
constexpr QImage::Format Opaque = QImage::Format_RGB32;
constexpr QImage::Format Clear = QImage::Format_ARGB32_Premultiplied;

// The reference has to be brought to the format of our picture, or the comparison would fail on
// the format alone. A file Qt cannot read stops the whole run, since there is then nothing to
// compare with.
QImage qtsReading(const QString &path, QImage::Format format)
{
    QImage image;
    if (!QImageReader(path).read(&image))
        qFatal("Qt cannot read %s", qPrintable(path));
    return image.convertToFormat(format);
}

// The largest difference of a colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The loops run over the size of a, so b must be at least as large. Identical pictures give 0.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

QImage withAlpha(QImage picture)
{
    // Not premultiplied, so the colour bits stay whole whatever alpha is put over them.
    picture.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (picture.pixel(x, y) & 0x00ffffff) | uint((x * 37 + y * 11) % 256) << 24);
    return picture;
}

// A picture of indices drawn as rows of digits, top row first: "0012/3300".
QImage quadrantColours(const QString &rows)
{
    // The first row sets the width, so all rows must be equally long, and only the digits 0 to 3
    // have a colour. "0012/3300" gives a picture 4 wide and 2 high whose bottom left pixel is
    // white.
    const QStringList lines = rows.split('/');
    QImage picture(int(lines[0].size()), int(lines.size()), QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[lines[y][x].digitValue()]);
    return picture;
}

} // namespace

class PictureDecodingTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryBitmapKindAsQtDoes_data()
    {
        QTest::addColumn<BitmapKind>("kind");
        QTest::addColumn<QSize>("size");
        for (BitmapKind kind : AllBitmapKinds)
            for (QSize size : {QSize(1, 1), QSize(2, 3), QSize(7, 5), QSize(37, 23)})
                QTest::addRow("%s %dx%d", bitmapKindName(kind), size.width(), size.height()) << kind << size;
    }
    void readsEveryBitmapKindAsQtDoes()
    {
        QFETCH(BitmapKind, kind);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("picture.bmp"), bitmapFile(kind, size));
        const QImage ours = LoadPicture(path);
        // Only these two kinds are expected to keep their alpha; every other one must come out
        // opaque.
        const bool alpha = kind == BitmapKind::Argb32V4 || kind == BitmapKind::Argb32V5;
        QCOMPARE(ours.format(), alpha ? Clear : Opaque);
        QCOMPARE(ours.size(), size);
        // Qt widens 5-bit channels by shifting (31 becomes 248), we to the whole range.
        const bool fiveBits = kind == BitmapKind::Rgb555 || kind == BitmapKind::Rgb565;
        // The gap is widest at the top of the range, 255 - 248 = 7, which sets the tolerance. For
        // all other kinds the two readings must be identical.
        QVERIFY(largestDifference(ours, qtsReading(path, ours.format())) <= (fiveBits ? 7 : 0));
        // The exact check, without tolerance, against the colour the file was made from. It also
        // covers the 16-bit kinds, where the comparison with Qt leaves room.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(ours.pixel(x, y), bitmapColor(kind, size, x, y));
    }

    void readsNoiseAsItWasWritten_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("topDown");
        // At 3 bytes a pixel, widths 1 to 4 go through every possible row padding: 1, 2, 3 and 0
        // bytes. Width 333 has rows of 999 bytes, padded by one.
        for (int width : {1, 2, 3, 4, 5, 333})
            for (bool topDown : {false, true})
                QTest::addRow("%d wide%s", width, topDown ? ", top-down" : "") << width << topDown;
    }
    void readsNoiseAsItWasWritten()
    {
        QFETCH(int, width);
        QFETCH(bool, topDown);
        const QImage noise = noisePicture({width, 7});
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("noise.bmp"), bitmapFile24(noise, topDown));
        const QImage ours = LoadPicture(path);
        QCOMPARE(ours, noise);
        QCOMPARE(ours, qtsReading(path, QImage::Format_RGB32));
    }

    void holdsEveryFormatAt32BitsWithItsDecodersPixels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage::Format>("format");
        const QImage noise = noisePicture({37, 23});
        // Rows made from this picture must load with alpha, those made from noise without it.
        const QImage translucent = withAlpha(noise);
        QTest::newRow("PNG") << encodedPicture(noise, "png") << Opaque;
        QTest::newRow("PNG with alpha") << encodedPicture(translucent, "png") << Clear;
        // Reducing to a palette loses colours, which does no harm: the reference is Qt's reading
        // of the finished file, not the noise it came from.
        QTest::newRow("PNG with a palette") << encodedPicture(noise.convertToFormat(QImage::Format_Indexed8), "png") << Opaque;
        QTest::newRow("PNG with a palette with alpha")
            << encodedPicture(translucent.convertToFormat(QImage::Format_Indexed8), "png") << Clear;
        QTest::newRow("PNG of two colours") << encodedPicture(noise.convertToFormat(QImage::Format_Mono), "png") << Opaque;
        // PNG knows five row filters, 0 to 4. Forcing one on every row makes sure that each is
        // undone at least once, both with and without an alpha channel.
        for (int filter = 0; filter <= 4; ++filter) {
            QTest::addRow("PNG, every row of filter %d", filter) << pngFilteredWith(noise, filter) << Opaque;
            QTest::addRow("PNG with alpha, every row of filter %d", filter) << pngFilteredWith(translucent, filter) << Clear;
        }
        QTest::newRow("PNG interlaced") << interlacedPng(noise) << Opaque;
        QTest::newRow("PNG interlaced, with a palette") << interlacedPng(noise.convertToFormat(QImage::Format_Indexed8)) << Opaque;
        QImage sixteen = noise.convertToFormat(QImage::Format_Indexed8);
        // The indices are brought below 16 before the palette is cut to 16 entries; otherwise many
        // would point past its end. Index 200, for instance, becomes 8.
        for (int y = 0; y < sixteen.height(); ++y)
            for (int x = 0; x < sixteen.width(); ++x)
                sixteen.scanLine(y)[x] %= 16;
        sixteen.setColorCount(16);
        QTest::newRow("PNG interlaced, with a palette of 4 bits") << interlacedPng(sixteen, 4) << Opaque;
        // The copy shares its pixels until scanLine is called for writing, which detaches it, so
        // sixteen keeps its own indices. Here 13 becomes 1, which fits a single bit.
        QImage two = sixteen;
        for (int y = 0; y < two.height(); ++y)
            for (int x = 0; x < two.width(); ++x)
                two.scanLine(y)[x] %= 2;
        two.setColorCount(2);
        QTest::newRow("PNG interlaced, with a palette of 1 bit") << interlacedPng(two, 1) << Opaque;
        QTest::newRow("PNG grey") << encodedPicture(noise.convertToFormat(QImage::Format_Grayscale8), "png") << Opaque;
        QTest::newRow("PNG grey, 16 bits") << encodedPicture(noise.convertToFormat(QImage::Format_Grayscale16), "png") << Opaque;
        QTest::newRow("PNG, 16 bits") << encodedPicture(noise.convertToFormat(QImage::Format_RGBX64), "png") << Opaque;
        QTest::newRow("PNG with alpha, 16 bits") << encodedPicture(translucent.convertToFormat(QImage::Format_RGBA64), "png") << Clear;
        QTest::newRow("JPEG") << encodedPicture(noise, "jpeg") << Opaque;
        QTest::newRow("JPEG grey") << encodedPicture(noise.convertToFormat(QImage::Format_Grayscale8), "jpeg") << Opaque;
        QTest::newRow("JPEG progressive") << encodedPicture(noise, "jpeg", true) << Opaque;
        QTest::newRow("GIF") << gifFile(noise.convertToFormat(QImage::Format_Indexed8)) << Opaque;
        GifLayout transparent;
        transparent.transparent = 3;
        QTest::newRow("GIF with a transparent colour")
            << gifFile(noise.convertToFormat(QImage::Format_Indexed8), transparent) << Clear;
        // The picture is the whole screen: the first frame over the background colour.
        GifLayout screen;
        // The frame of 30 x 17 at (4, 3) covers columns 4 to 33 and rows 3 to 19, leaving a margin
        // on all four sides. The loaded picture must still measure 37 x 23.
        screen.screen = {37, 23};
        screen.at = {4, 3};
        screen.background = 5;
        QTest::newRow("GIF of a smaller first picture on its screen")
            << gifFile(noise.copy(0, 0, 30, 17).convertToFormat(QImage::Format_Indexed8), screen) << Opaque;
    }
    void holdsEveryFormatAt32BitsWithItsDecodersPixels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QImage::Format, format);
        QTemporaryDir dir;
        // The name has no extension, so the kind of picture can only be told from its bytes.
        const QString path = writeFile(dir, QStringLiteral("picture"), bytes);
        const QImage ours = LoadPicture(path);
        QCOMPARE(ours.format(), format);
        QCOMPARE(ours.size(), QSize(37, 23));
        // Exact even for JPEG: a decoder that rounds differently from Qt's would fail here.
        QCOMPARE(ours, qtsReading(path, format));
    }

    void passesOverRlePixelsAsPaletteEntryZero_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("shown");
        // Streams for a 4 x 3 bitmap, bottom row first; colours as indices, top row first.
        QTest::newRow("RLE8, every pixel") << 8 << QByteArray::fromHex("0401 0000 0201 0203 0000 0402 0001") << "2222/1133/1111";
        // Two pixels of 1, two ends of line, one pixel of 3, then the end. The second end of line
        // skips the middle row whole, and the rest of each started row stays 0.
        QTest::newRow("RLE8, lines ended early") << 8 << QByteArray::fromHex("0201 0000 0000 0103 0001") << "3000/0000/1100";
        // After one pixel the position is x = 1; the move adds 2 across and 1 up, so the 3 lands
        // in the last column of the middle row.
        QTest::newRow("RLE8, a move") << 8 << QByteArray::fromHex("0102 00020201 0103 0001") << "0000/0003/2000";
        // The full run leaves x at 4, just past the row, and the move goes straight up from there.
        // That position is valid as long as nothing is drawn at it; the end of line then starts
        // the top row.
        QTest::newRow("RLE8, a move to the row's end") << 8 << QByteArray::fromHex("0403 00020001 0000 0101 0001") << "1000/0000/3333";
        QTest::newRow("RLE8, ended early") << 8 << QByteArray::fromHex("0301 0001") << "0000/0000/1110";
        // Literal pixels are padded to an even number of bytes: three are followed by a filler 00,
        // four by none. A reader that missed the filler would take it for the start of the next
        // code.
        QTest::newRow("RLE8, literal pixels") << 8 << QByteArray::fromHex("0003 010203 00 0000 0004 03020100 0001") << "0000/3210/1230";
        // A run alternates between the two halves of its byte, so 3 pixels of 12 give 1, 2, 1. The
        // literal 3210 holds three pixels, its last half byte being filler.
        QTest::newRow("RLE4, runs and literals") << 4 << QByteArray::fromHex("0312 0000 0003 3210 0001") << "0000/3210/1210";
        // The move comes before any pixel: 1 across and 2 up, so the bottom two rows are passed
        // over entirely.
        QTest::newRow("RLE4, a move and an early end") << 4 << QByteArray::fromHex("00020102 0233 0001") << "0330/0000/0000";
    }
    void passesOverRlePixelsAsPaletteEntryZero()
    {
        QFETCH(int, bits);
        QFETCH(QByteArray, stream);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("rle.bmp"), rleBitmapFile(bits, {4, 3}, stream));
        // Compares the format too: an RLE bitmap must load as opaque 32-bit.
        QCOMPARE(LoadPicture(path), quadrantColours(shown));
    }
};

QUORVANE_TEST_MAIN(PictureDecodingTest)
#include "test_picture_decoding.moc"
