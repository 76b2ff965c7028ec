// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

// Windows bitmap files of every common kind, written byte by byte so that the tests do not
// depend on Qt's own writer. Each shows four quadrants: red top-left, green top-right, blue
// bottom-left, white bottom-right, so a picture upside down or mirrored shows.
enum class BitmapKind {
    Mono1, // two colours: red and white only
    Palette4,
    Palette8,
    Rle4,
    Rle8,
    Rgb555,
    Rgb565, // BI_BITFIELDS
    Rgb24,
    Rgb24TopDown,
    Rgb32,
    Argb32V4, // BITMAPV4HEADER with an alpha mask, fully opaque
    Argb32V5, // BITMAPV5HEADER with an alpha mask, fully opaque
    Os2Rgb24, // the 12-byte BITMAPCOREHEADER
};

// With a short palette, a palette kind's palette has only the colours it uses.
QByteArray bitmapFile(BitmapKind kind, QSize size, bool shortPalette = false);

// Every kind, and a short name for each (for test rows and file names).
inline constexpr BitmapKind AllBitmapKinds[] = {
    BitmapKind::Mono1,  BitmapKind::Palette4,     BitmapKind::Palette8, BitmapKind::Rle4,
    BitmapKind::Rle8,   BitmapKind::Rgb555,       BitmapKind::Rgb565,   BitmapKind::Rgb24,
    BitmapKind::Rgb24TopDown, BitmapKind::Rgb32,  BitmapKind::Argb32V4, BitmapKind::Argb32V5,
    BitmapKind::Os2Rgb24,
};
const char *bitmapKindName(BitmapKind kind);

// The colour a file of that kind and size shows at a pixel.
QRgb bitmapColor(BitmapKind kind, QSize size, int x, int y);

// A bitmap header that claims a size, followed by only a few bytes of pixels.
QByteArray bitmapHeaderClaiming(QSize size, int bitsPerPixel, int compression);

// An uncompressed 24-bit bitmap of any picture's pixels.
QByteArray bitmapFile24(const QImage &picture, bool topDown);

// An RLE8 (bits 8) or RLE4 (bits 4) bitmap of the given stream of codes, with the quadrant
// colours as its palette: index 0 red, 1 green, 2 blue, 3 white.
QByteArray rleBitmapFile(int bits, QSize size, const QByteArray &stream);

// The file with a 16- or 32-bit little-endian field at a byte offset replaced.
QByteArray patched16(QByteArray file, int at, int value);
QByteArray patched32(QByteArray file, int at, qint64 value);
