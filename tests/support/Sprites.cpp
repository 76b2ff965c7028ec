// SPDX-License-Identifier: MIT
#include "support/Sprites.h"

#include "support/TestFiles.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace sprites {

// Makes small test pictures in memory: two shapes painted without a pen, and a round trip that
// encodes a picture as JPEG and decodes it again.
QImage quadrilateralOnBlue()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 0));
    painter.drawPolygon(QPolygon({QPoint(30, 20), QPoint(130, 30), QPoint(120, 100), QPoint(20, 90)}));
    return image;
}

QImage lobedBlob(int lobes, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPolygonF blob;
    const double centre = side / 2.0;
    for (int k = 0; k < 720; ++k) {
        const double a = 2 * std::numbers::pi * k / 720;
        // The radius swings between 0.20 and 0.44 of the side, so the blob stays inside the image:
        // at side 100 the centre is 50 and the farthest point lies at most 44 away, between 6 and
        // 94.
        const double r = side * (0.32 + 0.12 * std::cos(lobes * a));
        blob << QPointF(centre + r * std::cos(a), centre + r * std::sin(a));
    }
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(blob);
    return image;
}

QImage throughJpeg(const QImage &picture, int quality)
{
    return QImage::fromData(encodedPicture(picture, "jpeg", false, quality), "JPEG").convertToFormat(QImage::Format_RGB32);
}

} // namespace sprites
