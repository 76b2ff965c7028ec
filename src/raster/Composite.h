// SPDX-License-Identifier: MIT
#pragma once

#include "raster/InkTiles.h"

#include <QImage>
#include <QRect>
#include <QRgb>

// Writes area (in canvas pixels) of an opaque 32-bit picture (Format_RGB32, as the canvas
// holds every picture), with background beyond it, and the ink over it in inks[1] (markers)
// and inks[2] (lines), as opaque 32-bit pixels: the one for canvas pixel (x, y) at
// target + (y - area.top()) * stride bytes, x - area.left() pixels.
// Ours rather than Qt's painter drawing the picture and then each inked tile: ahead of it in
// both orders, composite/outline/32767/4096x3072 and composite/random/32767/4096x3072 against
// composite_qpainter (docs/performance.md).
void compositeInk(const QImage &picture, QRgb background, const InkTiles &ink, QSize inkSize,
                  const QRgb inks[3], const QRect &area, uchar *target, qsizetype stride);

// The picture as the canvas holds it, opaque and 32-bit (Format_RGB32), which Qt paints
// fastest: what is transparent shows background, laid under it in place. One image pixel is
// one canvas pixel, whatever the file says about its resolution.
QImage opaquePicture(QImage picture, QRgb background);
