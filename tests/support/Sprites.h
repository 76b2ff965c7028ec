// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

// Sprites for the trace, drawn without antialiasing so that their pixels are known.
namespace sprites {

// A yellow quadrilateral on flat blue, with no alpha: what a JPEG sprite looks like.
QImage quadrilateralOnBlue();
// A blob of `lobes` rounded lobes round the centre, opaque on transparent, `side` pixels square.
QImage lobedBlob(int lobes, int side);
// The picture through a JPEG file at the quality, decoded again, noise and all.
QImage throughJpeg(const QImage &picture, int quality);

} // namespace sprites
