// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <optional>
#include <stop_token>

class QFile;

// The PNG most game art is: RGB or RGBA of 8 or 16 bits a channel, not interlaced, without a
// colour key. Its rows are inflated by zlib and unfiltered here (Paeth a whole pixel at a time),
// and widened into the 32-bit picture by a second thread, at about twice the pace of the
// general decoder, whose Paeth goes byte by byte.
// The file is held to the general path's rules: every chunk of the image data has its checksum
// checked, ancillary chunks are passed over unread, and the data must give every row and end.
// Gives nothing, having read only the header, for a PNG of any other kind.
// Throws ToolkitError: invalid picture on refusal or damage, a cancelled dialog when `stop` asks.
std::optional<QImage> readTruecolourPng(QFile &file, const std::stop_token &stop);
