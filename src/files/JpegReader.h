// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <stop_token>

class QFile;

// Reads a JPEG file with libjpeg, its rows straight into a Format_RGB32 picture. The file's
// structure is walked first (JpegHeader.h): the budget, every scan present and in order, no more
// scans than an encoder writes. Every warning of the decoder's but those that leave the pixels
// whole counts as damage. Comments, profiles and application markers are skipped in the file.
// Throws ToolkitError: invalid picture on refusal or damage, a cancelled dialog when `stop` asks.
QImage readJpeg(QFile &file, const std::stop_token &stop);
