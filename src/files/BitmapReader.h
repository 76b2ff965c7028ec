// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

#include <stop_token>

class QFile;

// Reads a Windows bitmap of any kind: 1, 4, 8, 16, 24 and 32 bits a pixel, uncompressed, RLE8,
// RLE4 or with bit fields, bottom-up or top-down, with the OS/2, Windows 3, V4 or V5 header. The
// picture is 32-bit, as the canvas paints it: Format_RGB32, or Format_ARGB32_Premultiplied when
// the file gives an alpha mask. Rows are read from the file in large blocks and widened into it.
//
// The one rule for a damaged bitmap: every pixel of the picture comes from the file, or the file
// is refused. The file must hold every row that its header promises, its pixel data must begin
// after its headers and palette, every palette index must name an entry of its palette, and an
// RLE stream must reach its end-of-bitmap code with no run or move leaving the row or the
// picture. The pixels that an RLE stream passes over (with an end of line, a move or an early
// end of bitmap) are palette entry 0, the colour the file gives there.
//
// Throws ToolkitError (invalid picture) when the file is refused, or beyond the load budget; a
// cancelled dialog's error when `stop` asks.
QImage readBitmap(QFile &file, const std::stop_token &stop);
