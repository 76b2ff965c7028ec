// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QtGlobal>

// Opaque 32-bit pixels that a paint writes: the one for point p (of the canvas as it shows)
// at bits + (p.y() - origin.y()) * stride bytes, p.x() - origin.x() pixels. A window's
// backing store, or a strip that is then drawn into it.
struct PaintTarget {
    uchar *bits;
    qsizetype stride;
    QPoint origin;

    uchar *at(QPoint p) const { return bits + (p.y() - origin.y()) * stride + qsizetype(p.x() - origin.x()) * 4; }
};
