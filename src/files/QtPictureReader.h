// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <stop_token>

class QFile;

// Reads a PNG, JPEG or GIF file (format as Qt names it) with Qt's decoder, into a 32-bit picture:
// Format_RGB32, or Format_ARGB32_Premultiplied when it has alpha. The load's needs are checked
// from the file's header first. A picture that Qt decodes at 1 or 8 bits a pixel is decoded
// into the rows of the 32-bit picture and widened there, so it is never held twice.
// Throws ToolkitError (invalid picture) on refusal; a cancelled dialog's error when `stop` asks.
QImage readWithQt(QFile &file, const QByteArray &format, const std::stop_token &stop);
