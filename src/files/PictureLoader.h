// SPDX-License-Identifier: MIT
#pragma once

#include "files/PictureBudget.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <stop_token>

// A picture file opened for its load, its format told from its first bytes. Only a regular file
// is opened. Throws ToolkitError when the file cannot be opened or read or is not a regular file
// (file access), or is no picture of a format we read (invalid picture).
class PictureFile
{
public:
    explicit PictureFile(const QString &path);

    // Decodes it for the canvas, as a 32-bit picture: Format_RGB32, or
    // Format_ARGB32_Premultiplied when it has alpha. May run on any one thread at a time. Throws
    // ToolkitError (invalid picture) when it is damaged or its load would go beyond the budget of
    // PictureBudget.h, which is checked from the file's header before anything is decoded, and
    // (file access) when a read fails, whatever the decoder has read so far; and a cancelled
    // dialog's error when `stop` asks it to stop before it is done.
    QImage decode(const std::stop_token &stop = {});

private:
    QFile file_;
    QByteArray format_;
};

// Opens and decodes a picture file at once, as above.
QImage LoadPicture(const QString &path);

// Whether LoadPicture takes the file for a picture of a format it reads, from its first bytes
// alone. Throws ToolkitError as LoadPicture does when the file cannot be opened.
bool isPictureFile(const QString &path);

// Windows bitmaps of every kind, and the formats most common for game art.
inline constexpr const char *PictureFormats[] = {"bmp", "png", "jpeg", "gif"};
