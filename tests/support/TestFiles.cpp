// SPDX-License-Identifier: MIT
#include "support/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

// Writes and reads test files and builds encoded pictures, some through Qt's writer and some byte
// by byte. The hand-made PNGs put their filtered rows through the zlib helper and wrap each part
// with the chunk helper, which adds length and checksum. The pictures that claim another size
// start as ordinary encodings and have their header bytes overwritten in place.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    return path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, not just a file that does not open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray encodedPicture(const QImage &picture, const char *format, bool progressive, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    if (!writer.write(picture))
        qFatal("cannot encode a picture as %s", format);
    return bytes;
}

QImage noisePicture(QSize size, quint32 seed)
{
    QImage noise(size, QImage::Format_RGB32);
    // The seed steps modulo 2^32 and keeps its own top byte; the alpha bits are set on the stored
    // pixel alone, so they do not disturb the sequence.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) | 0xff000000u);
    return noise;
}

quint32 pngCrc(const char *data, qsizetype size)
{
    quint32 crc = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= uchar(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk.append(type, 4).append(data);
    QByteArray crc(4, '\0');
    // The checksum skips the four length bytes and covers type and data, so an empty chunk such as
    // IEND still sums its four type bytes.
    qToBigEndian<quint32>(pngCrc(chunk.constData() + 4, chunk.size() - 4), crc.data());
    return chunk + crc;
}

QByteArray zlibStream(const QByteArray &data)
{
    // qCompress puts a four-byte length before the zlib data, which a PNG must not contain.
    return qCompress(data, 9).mid(4);
}

QByteArray interlacedPng(const QImage &picture, int bits)
{
    const bool indexed = picture.format() == QImage::Format_Indexed8;
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(picture.width()), header.data());
    qToBigEndian<quint32>(quint32(picture.height()), header.data() + 4);
    header[8] = char(indexed ? bits : 8);
    // Colour type 3 is palette, 2 is RGB. The compression and filter method bytes after it stay 0.
    header[9] = indexed ? 3 : 2;
    header[12] = 1; // Adam7
    // Each pass's rows, each with filter 0: the pixels at (x0 + i dx, y0 + j dy).
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray rows;
    for (const auto &pass : passes) {
        for (int y = pass[1]; y < picture.height(); y += pass[3]) {
            // A pass without columns has no rows, not even filter bytes: at width 4 the second
            // pass, which starts at x = 4, adds nothing.
            if (pass[0] >= picture.width())
                break;
            rows.append('\0');
            int held = 0, count = 0;
            for (int x = pass[0]; x < picture.width(); x += pass[2]) {
                // Each index must fit in the given bits, or it would spill into the pixel before
                // it.
                if (indexed) {
                    // Packed from the top bit down, each row ending on a whole byte.
                    held = held << bits | picture.constScanLine(y)[x];
                    if (++count * bits % 8 == 0) {
                        rows.append(char(held));
                        held = 0;
                    }
                } else {
                    const QRgb pixel = picture.pixel(x, y);
                    rows.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
                }
            }
            // The leftover pixels move up to the top of the last byte: three 2-bit pixels 1, 2, 3
            // are held as 27 and shifted by 2 to 108.
            if (count * bits % 8 != 0 && indexed)
                rows.append(char(held << (8 - count * bits % 8)));
        }
    }
    QByteArray palette;
    for (QRgb colour : picture.colorTable())
        palette.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + (indexed ? pngChunk("PLTE", palette) : QByteArray())
           + pngChunk("IDAT", zlibStream(rows)) + pngChunk("IEND", {});
}

QByteArray pngFilteredWith(const QImage &picture, int filter)
{
    const bool alpha = picture.hasAlphaChannel();
    const int pixelBytes = alpha ? 4 : 3;
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(picture.width()), header.data());
    qToBigEndian<quint32>(quint32(picture.height()), header.data() + 4);
    header[8] = 8;
    header[9] = alpha ? 6 : 2;
    // RGBA8888 fixes the byte order in memory, so copying the first three of each four bytes gives
    // RGB.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype bytes = qsizetype(picture.width()) * pixelBytes;
    QByteArray above(bytes, '\0');
    QByteArray rows;
    for (int y = 0; y < picture.height(); ++y) {
        QByteArray raw;
        for (int x = 0; x < picture.width(); ++x)
            raw.append(reinterpret_cast<const char *>(rgba.constScanLine(y)) + 4 * x, pixelBytes);
        rows.append(char(filter));
        for (qsizetype i = 0; i < bytes; ++i) {
            // The neighbours are the same channel one pixel to the left, above, and above left;
            // outside the picture they count as 0.
            const int a = i >= pixelBytes ? uchar(raw[i - pixelBytes]) : 0;
            const int b = uchar(above[i]);
            const int c = i >= pixelBytes ? uchar(above[i - pixelBytes]) : 0;
            const int p = a + b - c;
            // Ties go to left, then above, as the decoder will resolve them. With a = 10, b = 20,
            // c = 12, p is 18 and the distances are 8, 2 and 6, so b is chosen.
            const int paeth = std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c) ? a
                              : std::abs(p - b) <= std::abs(p - c)                                   ? b
                                                                                                     : c;
            // The filter number indexes this table, so it must lie between 0 and 4. The difference
            // then wraps to a byte: 5 less 10 is stored as 251.
            const int predicted[] = {0, a, b, (a + b) / 2, paeth};
            rows.append(char(uchar(raw[i]) - predicted[filter]));
        }
        // Prediction works on unfiltered bytes, so the raw row is kept, not the filtered one.
        above = raw;
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStream(rows))
           + pngChunk("IEND", {});
}

QByteArray pngClaiming(const QImage &picture, QSize claimed)
{
    QByteArray bytes = encodedPicture(picture, "png");
    // The signature, then the header chunk: length, "IHDR", width, height, ..., checksum.
    qToBigEndian<quint32>(quint32(claimed.width()), bytes.data() + 16);
    qToBigEndian<quint32>(quint32(claimed.height()), bytes.data() + 20);
    // The checksum covers the 4 type bytes and 13 data bytes from offset 12, and so sits at 12 +
    // 17 = 29.
    qToBigEndian<quint32>(pngCrc(bytes.constData() + 12, 17), bytes.data() + 29);
    return bytes;
}

QByteArray jpegClaiming(const QImage &picture, QSize claimed, bool progressive)
{
    QByteArray bytes = encodedPicture(picture, "jpeg", progressive);
    // The frame marker is C2 for progressive and C0 for baseline. Two marker bytes, two length
    // bytes and one precision byte precede the height, and the width follows it.
    const qsizetype frame = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
    qToBigEndian<quint16>(quint16(claimed.height()), bytes.data() + frame + 5);
    qToBigEndian<quint16>(quint16(claimed.width()), bytes.data() + frame + 7);
    return bytes;
}
