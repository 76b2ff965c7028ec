// SPDX-License-Identifier: MIT
#pragma once

// The pictures that loads are measured on, written once into a folder and kept there.
#include "support/GifFiles.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

struct PictureKind {
    const char *name;
    const char *format;
    QImage::Format pixels;
    bool progressive = false;
};

// 8000 x 6000 in each kind the program reads: what a large game level looks like.
inline constexpr PictureKind LargePictureKinds[] = {
    {"bmp24", "bmp", QImage::Format_RGB32},
    {"bmp8", "bmp", QImage::Format_Indexed8},
    {"png", "png", QImage::Format_RGB32},
    {"png16", "png", QImage::Format_RGBX64},
    {"jpeg", "jpeg", QImage::Format_RGB32},
    {"jpeg_progressive", "jpeg", QImage::Format_RGB32, true},
    {"gif", "gif", QImage::Format_Indexed8},
};

// A PNG with an alpha channel, opaque everywhere so that its pixels on the screen are the
// file's own: the program lays every picture with alpha over its background, whatever the
// alpha values are (the first frame's rows, bench/first_frame.sh).
inline constexpr PictureKind AlphaPictureKind = {"png_alpha", "png", QImage::Format_ARGB32};

// A picture with detail everywhere, so that no format compresses it to nothing.
inline QImage patternPicture(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x * 7 + y * 13, x * 3 - y, (x ^ y) * 5);
    }
    if (format != QImage::Format_RGB32)
        image.convertTo(format);
    return image;
}

inline QString largePicturePath(const QString &folder, const PictureKind &kind)
{
    const QString path = folder + "/8000x6000-" + kind.name + "." + kind.format;
    if (QFile::exists(path))
        return path;
    const QImage picture = patternPicture({8000, 6000}, kind.pixels);
    if (qstrcmp(kind.format, "gif") == 0) { // Qt writes no GIF
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(gifFile(picture));
        return path;
    }
    QImageWriter writer(path, kind.format);
    writer.setProgressiveScanWrite(kind.progressive);
    writer.write(picture);
    return path;
}

// A transparent square with what `draw` paints on it in black, antialiased as a sprite's edges are.
template <typename Draw>
QImage drawnSprite(int side, const Draw &draw)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    draw(painter, double(side));
    return image;
}

// The sprite most traces are measured on: a disc, a little flattened.
inline QImage discSprite(int side)
{
    return drawnSprite(side, [](QPainter &painter, double s) {
        painter.drawEllipse(QRectF(s * 0.05, s * 0.1, s * 0.9, s * 0.8));
    });
}
