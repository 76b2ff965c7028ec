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

QByteArray bitmapFile(BitmapKind kind, QSize size);

// The colour a file of that kind and size shows at a pixel.
QRgb bitmapColor(BitmapKind kind, QSize size, int x, int y);

// A bitmap header that claims a size, followed by only a few bytes of pixels.
QByteArray bitmapHeaderClaiming(QSize size, int bitsPerPixel, int compression);

// An uncompressed 24-bit bitmap of any picture's pixels.
QByteArray bitmapFile24(const QImage &picture, bool topDown);
