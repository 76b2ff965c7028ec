// SPDX-License-Identifier: MIT
#pragma once

#include "files/PictureBudget.h"

#include <QImage>
#include <QString>

// Decodes a picture file for the canvas, as a 32-bit picture: Format_RGB32, or
// Format_ARGB32_Premultiplied when it has alpha. Only a regular file is opened. Throws
// ToolkitError when the file cannot be opened or is not a regular file (file access), or when it
// is no picture of a format we read, is damaged, or its load would go beyond the budget of
// PictureBudget.h, which is checked from the file's header before anything is decoded
// (invalid picture).
QImage LoadPicture(const QString &path);

// Whether LoadPicture takes the file for a picture of a format it reads, from its first bytes
// alone. Throws ToolkitError as LoadPicture does when the file cannot be opened.
bool IsPictureFile(const QString &path);

// Windows bitmaps of every kind, and the formats most common for game art.
inline constexpr const char *PictureFormats[] = {"bmp", "png", "jpeg", "gif"};
