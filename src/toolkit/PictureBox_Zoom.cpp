// SPDX-License-Identifier: MIT
// The canvas zoomed: the picture sampled for the exposed area only, and the drawing again at
// the screen's size from what was drawn, so no copy of the whole picture is made at any level.
#include "toolkit/PictureBox.h"

#include "raster/Composite.h"
#include "raster/Rasteriser.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Rows composed at a time: the drawing is sorted out once for each band.
constexpr int BandRows = 64;
// Far beyond any screen, and still far from overflowing the rasteriser's sums.
constexpr int64_t ScreenLimit = int64_t(1) << 29;

int screenInt(int64_t value)
{
    return int(std::clamp(value, -ScreenLimit, ScreenLimit));
}

} // namespace

void PictureBox::SetZoom(ZoomLevel level)
{
    if (level == zoom_)
        return;
    const QSize own = CanvasSize();
    zoom_ = level;
    unzoomedSize_ = own;
    const auto scaled = [level](int length) { return int(std::min<int64_t>(level.onScreen(length), QWIDGETSIZE_MAX)); };
    resize(scaled(own.width()), scaled(own.height()));
    update();
}

QRegion PictureBox::zoomedRegion(const QRegion &changed) const
{
    // A screen line between two pixels' centres strays from the squares of the canvas's line
    // by up to half a square, and a marker reaches its radius beyond its centre.
    const int margin = zoom_.in / 2 + DrawingLayer::MarkerRadius + 2;
    // Only what the screen shows is worth joining: zoomed in, most of the canvas is off it.
    const QRect shown = visibleRegion().boundingRect();
    std::vector<QRegion> parts;
    parts.reserve(size_t(changed.rectCount()));
    for (const QRect &r : changed) {
        const QPoint topLeft(screenInt(zoom_.firstOnScreen(r.left()) - margin), screenInt(zoom_.firstOnScreen(r.top()) - margin));
        const QPoint bottomRight(screenInt(zoom_.lastOnScreen(r.right()) + margin),
                                 screenInt(zoom_.lastOnScreen(r.bottom()) + margin));
        const QRect onScreen = QRect(topLeft, bottomRight) & shown;
        if (!onScreen.isEmpty())
            parts.emplace_back(onScreen);
    }
    // Joined in pairs, so that thousands of rectangles do not cost a join each with a growing
    // region.
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] += parts[i + step];
    return parts.empty() ? QRegion() : parts.front();
}

void PictureBox::paintZoomed(const QRegion &region)
{
    const QRect bounds = region.boundingRect() & rect();
    if (bounds.isEmpty())
        return;
    // The drawing at its screen positions, only what reaches the area painted.
    constexpr int r = DrawingLayer::MarkerRadius;
    onScreen_.clear();
    for (const Drawn &d : drawn_) {
        ScreenDrawn s{screenInt(zoom_.centreOnScreen(d.x1)), screenInt(zoom_.centreOnScreen(d.y1)),
                      screenInt(zoom_.centreOnScreen(d.x2)), screenInt(zoom_.centreOnScreen(d.y2)), 0, 0, d.marker};
        s.top = std::min(s.y1, s.y2) - r;
        s.bottom = std::max(s.y1, s.y2) + r;
        if (s.bottom < bounds.top() || s.top > bounds.bottom() || std::max(s.x1, s.x2) + r < bounds.left()
            || std::min(s.x1, s.x2) - r > bounds.right())
            continue;
        onScreen_.push_back(s);
    }
    QPainter painter(this);
    const QRgb background = palette().window().color().rgb();
    for (int top = bounds.top(); top <= bounds.bottom(); top += BandRows) {
        const QRegion band = region & QRect(bounds.left(), top, bounds.width(), std::min(BandRows, bounds.bottom() + 1 - top));
        if (band.isEmpty())
            continue;
        const QRect area = band.boundingRect();
        composeZoomed(area, background);
        for (const QRect &part : band)
            painter.drawImage(part.topLeft(), zoomStrip_, part.translated(-area.topLeft()));
    }
}

void PictureBox::composeZoomed(const QRect &area, QRgb background)
{
    if (zoomStrip_.width() < area.width() || zoomStrip_.height() < area.height())
        zoomStrip_ = QImage(std::max(zoomStrip_.width(), area.width()), std::max(zoomStrip_.height(), area.height()),
                            QImage::Format_RGB32);
    const QRect strip(QPoint(0, 0), area.size());
    {
        QPainter picture(&zoomStrip_);
        picture.setClipRect(strip);
        picture.fillRect(strip, QColor::fromRgb(background));
        // Zoomed in, each picture pixel a square of its own colour; zoomed out, blended. The
        // whole picture is given, the clip keeps the work to the strip, so that neighbouring
        // strips blend the same across their edge.
        picture.setRenderHint(QPainter::SmoothPixmapTransform, zoom_.out > 1);
        picture.translate(-area.left(), -area.top());
        picture.scale(zoom_.scale(), zoom_.scale());
        picture.drawImage(QPointF(0, 0), picture_);
    }
    if (zoomInk_.wide * InkTiles::Size < area.width() || zoomInk_.high * InkTiles::Size < area.height())
        zoomInk_.resize(QSize(std::max(zoomInk_.wide * InkTiles::Size, area.width()),
                              std::max(zoomInk_.high * InkTiles::Size, area.height())));
    const InkClip clip{0, 0, area.width() - 1, area.height() - 1, &zoomInk_.inked};
    const int dx = area.left(), dy = area.top();
    for (const ScreenDrawn &s : onScreen_) {
        if (s.bottom < area.top() || s.top > area.bottom())
            continue;
        if (s.marker)
            rasteriseMarker(zoomInk_, clip, s.x1 - dx, s.y1 - dy);
        else
            rasteriseLine(zoomInk_, clip, s.x1 - dx, s.y1 - dy, s.x2 - dx, s.y2 - dy);
    }
    compositeInk(zoomStrip_, background, zoomInk_, QSize(zoomInk_.wide * InkTiles::Size, zoomInk_.high * InkTiles::Size),
                 inks_, strip, zoomStrip_.bits(), zoomStrip_.bytesPerLine());
    zoomInk_.erase();
}
