// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

// GIF files written byte by byte (Qt writes none), with codes that never grow past 9 bits.
struct GifLayout {
    QSize screen; // empty: the picture's own size
    QPoint at; // where the picture sits on the screen
    bool globalTable = true; // else the palette is the picture's own
    int background = 0;
    int transparent = -1;
};

// The first picture is an Format_Indexed8 image; its colour table is the file's palette.
QByteArray gifFile(const QImage &picture, const GifLayout &layout = {});
