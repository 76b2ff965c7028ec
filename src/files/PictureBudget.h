// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QtGlobal>

// What one load may take, checked from the file's header before anything is decoded.
//
// The picture is held at 4 bytes a pixel and may take at most PictureByteLimit, with at most
// PictureSideLimit pixels on a side (vertex coordinates are 16-bit). The whole load, the picture
// and whatever the decoder needs beside it, may take at most LoadByteLimit: a file whose
// decoder would need more is refused, however small the file.
inline constexpr qint64 PictureByteLimit = qint64(1) << 30;
inline constexpr qint64 LoadByteLimit = PictureByteLimit + (qint64(256) << 20);
inline constexpr int PictureSideLimit = 32767;

// The decoders' own small buffers (rows, tables, compression state), counted for every load.
inline constexpr qint64 DecoderAllowance = qint64(16) << 20;

inline qint64 pictureBytes(QSize size)
{
    return qint64(size.width()) * size.height() * 4;
}

// What a file's header says its load will take: the picture's size, and the bytes its decoder
// needs beside the picture and the allowance.
struct LoadNeeds {
    QSize size;
    qint64 besides = 0;
};

// Throws ToolkitError (invalid picture) unless a picture of this size fits, and its load needs
// no more than LoadByteLimit with `besides` bytes on top of the picture and the allowance.
void requireWithinBudget(QSize size, qint64 besides = 0);
