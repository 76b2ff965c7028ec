// SPDX-License-Identifier: MIT
#include "support/Bitmaps.h"

#include <QtEndian>

#include <array>

namespace {

// Ordered to match what quadrant() returns: 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right. The palettes, the packed pixels and bitmapColor() all index it, so a new order
// would move the colours in all of them together.
constexpr std::array<QRgb, 4> Quadrants = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                           qRgb(255, 255, 255)};

// Bit 0 of the result means the right half and bit 1 the lower half. Doubling the coordinate
// avoids halving an odd size: at width 7, x = 3 gives 6 < 7 and stays left, while x = 4 gives 8
// and goes right, so the middle column belongs to the left.
int quadrant(QSize size, int x, int y)
{
    return (x * 2 >= size.width() ? 1 : 0) + (y * 2 >= size.height() ? 2 : 0);
}

// Keeps the low 16 bits only, so a size of 65536 or more wraps.
void put16(QByteArray &out, int value)
{
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

// Takes 64 bits so that masks such as 0xff000000 arrive unchanged. The cast then keeps the low 32,
// which turns a height of -5 into 0xfffffffb, its two's complement.
void put32(QByteArray &out, qint64 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    out.append(bytes, 4);
}

// Entries are blue, green, red and a zero byte, which the OS/2 form lacks. Past the fourth entry
// the four colours repeat, so index 5 is green again. Zero entries write nothing.
void putPalette(QByteArray &out, int entries, bool os2 = false)
{
    for (int i = 0; i < entries; ++i) {
        // The mono bitmap's two colours are red and white.
        const QRgb c = entries == 2 && i == 1 ? Quadrants[3] : Quadrants[i % 4];
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (!os2)
            out.append('\0');
    }
}

// For the run-length kinds this is the depth of an index once decoded, which is also what their
// header states.
int bitsPerPixel(BitmapKind kind)
{
    switch (kind) {
    case BitmapKind::Mono1: return 1;
    case BitmapKind::Palette4: case BitmapKind::Rle4: return 4;
    case BitmapKind::Palette8: case BitmapKind::Rle8: return 8;
    case BitmapKind::Rgb555: case BitmapKind::Rgb565: return 16;
    case BitmapKind::Rgb24: case BitmapKind::Rgb24TopDown: case BitmapKind::Os2Rgb24: return 24;
    case BitmapKind::Rgb32: case BitmapKind::Argb32V4: case BitmapKind::Argb32V5: return 32;
    }
    return 24;
}

// Index into Quadrants, except for the mono bitmap: index 0 red, 1 white.
int paletteIndex(BitmapKind kind, QSize size, int x, int y)
{
    const int q = quadrant(size, x, y);
    if (kind == BitmapKind::Mono1)
        return q == 0 ? 0 : 1;
    return q;
}

// One stored row, where y counts from the top of the picture whatever order the file uses; the
// caller picks the order. Run-length rows return early, because their end-of-line code takes the
// place of padding.
QByteArray row(BitmapKind kind, QSize size, int y)
{
    QByteArray out;
    const int w = size.width();
    if (kind == BitmapKind::Rle8 || kind == BitmapKind::Rle4) {
        // Encoded mode: runs of one index, then the end of the line.
        for (int x = 0; x < w;) {
            const int index = paletteIndex(kind, size, x, y);
            int run = 1;
            // The run length has to fit in one byte. At a width of 600 each half is 300 pixels,
            // written as runs of 255 and 45.
            while (x + run < w && run < 255 && paletteIndex(kind, size, x + run, y) == index)
                ++run;
            // An RLE4 run alternates between the two halves of its byte, so both carry the same
            // index: 2 becomes 0x22.
            out.append(char(run)).append(char(kind == BitmapKind::Rle4 ? index << 4 | index : index));
            x += run;
        }
        out.append('\0').append('\0');
        return out;
    }
    const int bpp = bitsPerPixel(kind);
    if (bpp <= 8) {
        int bits = 0, filled = 0;
        for (int x = 0; x < w; ++x) {
            // Earlier pixels move up, so the leftmost one ends in the highest bits of the byte, as
            // the format wants.
            bits = bits << bpp | paletteIndex(kind, size, x, y);
            filled += bpp;
            if (filled == 8) {
                out.append(char(bits));
                bits = filled = 0;
            }
        }
        // The last pixels of an unfilled byte are shifted to its top. At 4 bits and width 3 the
        // upper row has indexes 0, 0, 1: the first byte is 0x00, and the leftover 1 becomes 0x10.
        if (filled)
            out.append(char(bits << (8 - filled)));
    } else {
        for (int x = 0; x < w; ++x) {
            const QRgb c = Quadrants[quadrant(size, x, y)];
            // Five bits a channel with the top bit unused, so full red is 31 << 10, or 0x7c00. The
            // 565 kind gives green a sixth bit, and its shifts have to agree with the masks that
            // bitmapFile() writes.
            if (kind == BitmapKind::Rgb555)
                put16(out, (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3);
            else if (kind == BitmapKind::Rgb565)
                put16(out, (qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
            else {
                out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
                // The fourth byte is the alpha that the V4 and V5 headers' last mask selects.
                // Rgb32 gets the same byte, though its header has no mask for it.
                if (bpp == 32)
                    out.append(char(0xff));
            }
        }
    }
    // Stored rows fill whole groups of four bytes: 7 pixels of 24 bits take 21 bytes and are
    // padded to 24.
    while (out.size() % 4)
        out.append('\0');
    return out;
}

// Always 14 bytes: the signature and three 32-bit fields, the middle one reserved. Callers add
// that 14 when they work out pixelOffset, which itself lands at byte 10.
QByteArray fileHeader(qint64 fileSize, qint64 pixelOffset)
{
    QByteArray out("BM");
    put32(out, fileSize);
    put32(out, 0);
    put32(out, pixelOffset);
    return out;
}

} // namespace

// Uses the same helpers as row(), so the expected colour follows any change to the layout.
// Channels are 0 or 255 only, so the 5- and 6-bit kinds lose nothing.
QRgb bitmapColor(BitmapKind kind, QSize size, int x, int y)
{
    if (kind == BitmapKind::Mono1)
        return paletteIndex(kind, size, x, y) == 0 ? Quadrants[0] : Quadrants[3];
    return Quadrants[quadrant(size, x, y)];
}

// Built from the back: the header records the size of the pixels, and the pixel offset needs the
// sizes of header and palette, so the parts are joined only at the end.
QByteArray bitmapFile(BitmapKind kind, QSize size, bool shortPalette)
{
    const int bpp = bitsPerPixel(kind);
    const bool os2 = kind == BitmapKind::Os2Rgb24;
    const bool v5 = kind == BitmapKind::Argb32V5;
    const bool v4 = kind == BitmapKind::Argb32V4;
    const bool topDown = kind == BitmapKind::Rgb24TopDown;
    int compression = 0; // BI_RGB
    if (kind == BitmapKind::Rle8)
        compression = 1;
    else if (kind == BitmapKind::Rle4)
        compression = 2;
    else if (kind == BitmapKind::Rgb565 || v4 || v5)
        compression = 3; // BI_BITFIELDS

    QByteArray pixels;
    // Bitmaps normally store the lowest row first. The top-down kind starts at row 0 and has to be
    // paired with the negative height below, or it would show upside down.
    for (int i = 0; i < size.height(); ++i)
        pixels += row(kind, size, topDown ? i : size.height() - 1 - i);
    // The end-of-bitmap code, once, after the last row's end-of-line code.
    if (compression == 1 || compression == 2)
        pixels.append('\0').append('\1');

    QByteArray info;
    // Above 8 bits there is no palette. A short one has 4 entries, enough because paletteIndex()
    // never exceeds 3; a full one has 16 or 256. The mono kind has 2 either way.
    const int paletteEntries = bpp > 8 ? 0 : shortPalette && bpp > 2 ? 4 : 1 << bpp;
    if (os2) {
        put32(info, 12);
        put16(info, size.width());
        put16(info, size.height());
        put16(info, 1);
        put16(info, bpp);
    } else {
        // The size counts the header alone. The V4 fields below add 68 bytes to the basic 40, and
        // V5 adds 16 more, so a field added or dropped there must change this number too.
        put32(info, v5 ? 124 : v4 ? 108 : 40);
        put32(info, size.width());
        put32(info, topDown ? -size.height() : size.height());
        put16(info, 1);
        put16(info, bpp);
        put32(info, compression);
        put32(info, pixels.size());
        put32(info, 2835);
        put32(info, 2835);
        put32(info, paletteEntries);
        put32(info, 0);
        if (v4 || v5) {
            put32(info, 0x00ff0000);
            put32(info, 0x0000ff00);
            put32(info, 0x000000ff);
            put32(info, 0xff000000);
            put32(info, 0x73524742); // LCS_sRGB
            info.append(QByteArray(36, '\0')); // endpoints
            put32(info, 0);
            put32(info, 0);
            put32(info, 0); // gamma
        }
        if (v5) {
            put32(info, 4); // intent
            put32(info, 0);
            put32(info, 0);
            put32(info, 0);
        } else if (kind == BitmapKind::Rgb565) {
            // With a 40-byte header the masks come after it and are not in its stated size, but
            // they do count in info.size(), so the pixels start at 14 + 52 = 66.
            put32(info, 0xf800);
            put32(info, 0x07e0);
            put32(info, 0x001f);
        }
    }
    QByteArray palette;
    putPalette(palette, paletteEntries, os2);

    const qint64 offset = 14 + info.size() + palette.size();
    return fileHeader(offset + pixels.size(), offset) + info + palette + pixels;
}

// The claimed size is only written, never used to allocate, so a huge claim costs no memory. At 24
// bits the file is 54 bytes of headers and 16 of pixels, 70 in all.
QByteArray bitmapHeaderClaiming(QSize size, int bitsPerPixel, int compression)
{
    QByteArray info;
    put32(info, 40);
    put32(info, size.width());
    put32(info, size.height());
    put16(info, 1);
    put16(info, bitsPerPixel);
    put32(info, compression);
    put32(info, 0);
    put32(info, 2835);
    put32(info, 2835);
    put32(info, 0);
    put32(info, 0);
    QByteArray palette;
    // The colour count above stays 0, which means the full palette for the depth, so all of it has
    // to be written.
    if (bitsPerPixel <= 8)
        putPalette(palette, 1 << bitsPerPixel);
    // A few pixels, then for RLE the end of the bitmap: everything else is left to imagine.
    const QByteArray pixels = compression ? QByteArray("\xff\x01\x00\x01", 4) : QByteArray(16, '\x7f');
    const qint64 offset = 14 + info.size() + palette.size();
    return fileHeader(offset + pixels.size(), offset) + info + palette + pixels;
}

// pixel() converts from whatever format the picture has; alpha is dropped.
QByteArray bitmapFile24(const QImage &picture, bool topDown)
{
    QByteArray pixels;
    for (int i = 0; i < picture.height(); ++i) {
        const int y = topDown ? i : picture.height() - 1 - i;
        QByteArray row;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        while (row.size() % 4)
            row.append('\0');
        pixels += row;
    }
    QByteArray info;
    put32(info, 40);
    put32(info, picture.width());
    put32(info, topDown ? -picture.height() : picture.height());
    put16(info, 1);
    put16(info, 24);
    put32(info, 0);
    put32(info, pixels.size());
    put32(info, 2835);
    put32(info, 2835);
    put32(info, 0);
    put32(info, 0);
    // 54 is the 14-byte file header and the 40-byte info header, with no palette between them and
    // the pixels.
    return fileHeader(54 + pixels.size(), 54) + info + pixels;
}

const char *bitmapKindName(BitmapKind kind)
{
    switch (kind) {
    case BitmapKind::Mono1: return "mono1";
    case BitmapKind::Palette4: return "palette4";
    case BitmapKind::Palette8: return "palette8";
    case BitmapKind::Rle4: return "rle4";
    case BitmapKind::Rle8: return "rle8";
    case BitmapKind::Rgb555: return "rgb555";
    case BitmapKind::Rgb565: return "rgb565";
    case BitmapKind::Rgb24: return "rgb24";
    case BitmapKind::Rgb24TopDown: return "rgb24-top-down";
    case BitmapKind::Rgb32: return "rgb32";
    case BitmapKind::Argb32V4: return "argb32-v4";
    case BitmapKind::Argb32V5: return "argb32-v5";
    case BitmapKind::Os2Rgb24: return "os2-rgb24";
    }
    return "?";
}

// The stream goes in unchecked, so it may be broken on purpose. Its first codes describe the
// bottom row, since the height is positive. Any depth but 8 is labelled RLE4.
QByteArray rleBitmapFile(int bits, QSize size, const QByteArray &stream)
{
    QByteArray info;
    put32(info, 40);
    put32(info, size.width());
    put32(info, size.height());
    put16(info, 1);
    put16(info, bits);
    put32(info, bits == 8 ? 1 : 2);
    put32(info, stream.size());
    put32(info, 2835);
    put32(info, 2835);
    put32(info, 0);
    put32(info, 0);
    QByteArray palette;
    putPalette(palette, 1 << bits);
    const qint64 offset = 14 + info.size() + palette.size();
    return fileHeader(offset + stream.size(), offset) + info + palette + stream;
}

// The file is taken by value and data() detaches it, so the caller's copy keeps its bytes. The
// whole field has to lie inside the file, as nothing checks the offset.
QByteArray patched16(QByteArray file, int at, int value)
{
    qToLittleEndian<quint16>(quint16(value), file.data() + at);
    return file;
}

QByteArray patched32(QByteArray file, int at, qint64 value)
{
    qToLittleEndian<quint32>(quint32(value), file.data() + at);
    return file;
}
