#pragma once

#include <QImage>
#include <QString>

// Decodes a picture file for the canvas. Throws ToolkitError (invalid picture) when the file
// is no picture of a format we read, or too large to hold: more than 32767 pixels on a side
// (its pixels could not be given 16-bit coordinates) or more than PictureByteLimit once
// decoded. The size is checked from the file's header, before anything is decoded.
QImage LoadPicture(const QString &path);

// Windows bitmaps of every kind, and the formats most common for game art.
inline constexpr const char *PictureFormats[] = {"bmp", "png", "jpeg", "gif"};

inline constexpr qint64 PictureByteLimit = qint64(1) << 30;
inline constexpr int PictureSideLimit = 32767;
