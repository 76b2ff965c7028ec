// SPDX-License-Identifier: MIT
// Writes the pictures that the memory rows load, once: the 8000 x 6000 ones, pictures of every
// format at the limit of the load budget, and small files that claim huge pictures. Prints the
// paths, one a line: name, then path. Usage: make_pictures FOLDER [--large]; with --large only
// the 8000 x 6000 ones, and a PNG of that size with alpha.
#include "Pictures.h"

#include "files/PictureBudget.h"
#include "support/HostilePictures.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

void put16(QByteArray &out, int value)
{
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, qint64 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    out.append(bytes, 4);
}

// A bitmap of the pattern, written row by row: at the limit it is larger than is worth holding.
void writeBitmap(const QString &path, QSize size, int bits)
{
    const qint64 stride = (qint64(size.width()) * bits + 31) / 32 * 4;
    const int paletteEntries = bits == 8 ? 256 : 0;
    const qint64 offset = 14 + 40 + 4 * paletteEntries;
    QByteArray head("BM");
    put32(head, offset + stride * size.height());
    put32(head, 0);
    put32(head, offset);
    put32(head, 40);
    put32(head, size.width());
    put32(head, size.height());
    put16(head, 1);
    put16(head, bits);
    put32(head, 0);
    put32(head, stride * size.height());
    put32(head, 2835);
    put32(head, 2835);
    put32(head, paletteEntries);
    put32(head, 0);
    for (int i = 0; i < paletteEntries; ++i)
        put32(head, qRgb(i, 255 - i, i * 3));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        qFatal("cannot write %s", qPrintable(path));
    QByteArray row(stride, '\0');
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (bits == 8)
                row[x] = char(x * 7 + y * 13);
            else
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c] = char(x * (c + 3) + y * 13);
        }
        if (file.write(row) != row.size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeEncoded(const QString &path, const char *format, const QImage &image, bool progressive = false)
{
    QImageWriter writer(path, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("cannot write %s", qPrintable(path));
}

// A progressive JPEG of a few hundred bytes whose frame header claims `size`.
QByteArray progressiveJpegClaiming(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(patternPicture({16, 16}, QImage::Format_RGB32));
    const qsizetype frame = bytes.indexOf("\xff\xc2");
    qToBigEndian<quint16>(quint16(size.height()), bytes.data() + frame + 5);
    qToBigEndian<quint16>(quint16(size.width()), bytes.data() + frame + 7);
    return bytes;
}

// A GIF whose logical screen is `screen`, with a background colour, and a first picture of one
// pixel.
QByteArray gifScreen(QSize screen)
{
    QByteArray bytes("GIF89a");
    put16(bytes, screen.width());
    put16(bytes, screen.height());
    bytes.append(char(0x80)).append('\0').append('\0');  // two colours, background 0
    bytes.append(QByteArray::fromHex("204080" "ffffff"));
    bytes.append(QByteArray::fromHex("2c" "00000000" "0100" "0100" "00"));
    bytes.append(QByteArray::fromHex("02" "024c01" "00" "3b")); // clear, 1, end
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool onlyLarge = argc == 3 && std::strcmp(argv[2], "--large") == 0;
    if (argc != 2 && !onlyLarge) {
        std::fprintf(stderr, "usage: make_pictures FOLDER [--large]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QImageReader::setAllocationLimit(0);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    for (const PictureKind &kind : LargePictureKinds)
        std::printf("%s %s\n", kind.name, qPrintable(largePicturePath(folder, kind)));
    if (onlyLarge) {
        std::printf("%s %s\n", AlphaPictureKind.name, qPrintable(largePicturePath(folder, AlphaPictureKind)));
        return 0;
    }

    // The largest square each decoder may take within the budget.
    const QSize limit(16383, 16383);
    const QSize limit16(12800, 12800); // decoded at 8 bytes a pixel
    const QSize limitProgressive(13600, 13600); // coefficients at about 3 bytes a pixel beside it
    const struct {
        const char *name;
        const char *file;
        std::function<void(const QString &)> write;
    } limits[] = {
        {"limit-bmp24", "limit-bmp24.bmp", [&](const QString &p) { writeBitmap(p, limit, 24); }},
        {"limit-bmp8", "limit-bmp8.bmp", [&](const QString &p) { writeBitmap(p, limit, 8); }},
        {"limit-png", "limit-png.png", [&](const QString &p) { writeEncoded(p, "png", patternPicture(limit, QImage::Format_RGB32)); }},
        {"limit-png-palette", "limit-png-palette.png", [&](const QString &p) { writeEncoded(p, "png", patternPicture(limit, QImage::Format_Indexed8)); }},
        {"limit-png-grey", "limit-png-grey.png", [&](const QString &p) { writeEncoded(p, "png", patternPicture(limit, QImage::Format_Grayscale8)); }},
        {"limit-png16", "limit-png16.png", [&](const QString &p) { writeEncoded(p, "png", patternPicture(limit16, QImage::Format_RGBX64)); }},
        {"limit-jpeg", "limit-jpeg.jpeg", [&](const QString &p) { writeEncoded(p, "jpeg", patternPicture(limit, QImage::Format_RGB32)); }},
        {"limit-jpeg-progressive", "limit-jpeg-progressive.jpeg", [&](const QString &p) { writeEncoded(p, "jpeg", patternPicture(limitProgressive, QImage::Format_RGB32), true); }},
        {"limit-gif", "limit-gif.gif", [&](const QString &p) { writeBytes(p, gifScreen(limit)); }},
        {"bomb-jpeg-progressive", "bomb-jpeg-progressive.jpeg", [&](const QString &p) { writeBytes(p, progressiveJpegClaiming(limit)); }},
        // Files made to make a decoder hold or work far beyond their picture (docs/reliability.md).
        {"bomb-png-text-100", "bomb-png-text-100.png", [&](const QString &p) { writeBytes(p, pngWithTextChunks(100, 7900 * 1000)); }},
        {"bomb-png-text-990", "bomb-png-text-990.png", [&](const QString &p) { writeBytes(p, pngWithTextChunks(990, 7900 * 1000)); }},
        {"bomb-gif-transparent", "bomb-gif-transparent.gif", [&](const QString &p) { writeBytes(p, transparentGif(limit)); }},
        {"bomb-jpeg-scans", "bomb-jpeg-scans.jpeg", [&](const QString &p) { writeBytes(p, jpegWithRepeatedLastScan({8000, 8000}, 5000)); }},
        {"bomb-jpeg-comments", "bomb-jpeg-comments.jpeg", [&](const QString &p) { writeBytes(p, jpegWithComments({64, 48}, 5000)); }},
        {"bomb-jpeg-cut-component", "bomb-jpeg-cut-component.jpeg", [&](const QString &p) { writeBytes(p, jpegCutAfterItsFirstComponent({4000, 3000})); }},
        {"bomb-jpeg-cut-dc", "bomb-jpeg-cut-dc.jpeg", [&](const QString &p) { writeBytes(p, progressiveJpegCutAfterItsDcScan({4000, 3000})); }},
        {"bomb-png-palette", "bomb-png-palette.png", [&](const QString &p) { writeBytes(p, palettePngBeyondItsPalette()); }},
    };
    for (const auto &l : limits) {
        const QString path = folder + "/" + l.file;
        if (!QFile::exists(path))
            l.write(path);
        std::printf("%s %s\n", l.name, qPrintable(path));
    }
    return 0;
}
