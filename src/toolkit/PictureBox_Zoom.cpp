// SPDX-License-Identifier: MIT
// The canvas zoomed: the picture sampled for the exposed area only, and the drawing again at
// the screen's size from what was drawn, so no copy of the whole picture is made at any level.
#include "toolkit/PictureBox.h"

#include "raster/Rasteriser.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace {

// Rows composed at a time: the drawing is sorted out once for each band.
constexpr int BandRows = 64;
// Far beyond any screen, and still far from overflowing the rasteriser's sums.
constexpr int64_t ScreenLimit = int64_t(1) << 29;

int64_t floorDivide(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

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
    if (level.isOneToOne()) {
        // What was drawn while zoomed goes into the layer; nothing else of it is kept at 1:1.
        if (clearedZoomed_)
            layer_.clear();
        layer_.beginBatch();
        for (const Drawn &d : drawn_)
            if (d.marker)
                layer_.drawMarker(d.x1, d.y1);
            else
                layer_.drawLine(d.x1, d.y1, d.x2, d.y2);
        layer_.endBatch();
        layer_.forgetChanges();
        drawn_ = {};
        onScreen_ = {};
        zoomStrip_ = QImage();
        zoomInk_ = InkTiles();
        clearedZoomed_ = false;
    } else if (zoom_.isOneToOne()) {
        drawn_.clear();
        clearedZoomed_ = false;
    }
    zoom_ = level;
    zoomed_ = !level.isOneToOne();
    // All of it is painted again below.
    shownDrawn_ = drawn_;
    shownDrawn_.shrink_to_fit();
    unzoomedSize_ = own;
    const auto scaled = [level](int length) { return int(std::min<int64_t>(level.onScreen(length), QWIDGETSIZE_MAX)); };
    resize(scaled(own.width()), scaled(own.height()));
    update();
}

void PictureBox::keep(const Drawn &drawn)
{
    drawn_.push_back(drawn);
    repaintChangedSoon();
}

// Drawing requests that differ beyond this many are a new outline: everything that shows is
// painted again rather than joined piece by piece.
constexpr size_t ManyChanges = 256;

QRegion PictureBox::zoomedChanges()
{
    const QRect shown = visibleRegion().boundingRect();
    const auto everything = [&] {
        shownDrawn_ = drawn_;
        wholeZoomed_ = false;
        return QRegion(shown);
    };
    const size_t common = std::min(drawn_.size(), shownDrawn_.size());
    size_t differing = std::max(drawn_.size(), shownDrawn_.size()) - common;
    if (wholeZoomed_ || differing > ManyChanges)
        return everything();
    std::vector<QRect> rects;
    // A click changes a few requests of tens of thousands: skip equal runs as bytes.
    constexpr size_t Run = 64;
    for (size_t i = 0; i < common; ++i) {
        if (i % Run == 0 && i + Run <= common
            && std::memcmp(&shownDrawn_[i], &drawn_[i], Run * sizeof(Drawn)) == 0) {
            i += Run - 1;
            continue;
        }
        if (shownDrawn_[i] == drawn_[i])
            continue;
        if (++differing > ManyChanges)
            return everything();
        addOnScreen(shownDrawn_[i], shown, rects);
        addOnScreen(drawn_[i], shown, rects);
        shownDrawn_[i] = drawn_[i];
    }
    for (size_t i = common; i < drawn_.size(); ++i)
        addOnScreen(drawn_[i], shown, rects);
    for (size_t i = common; i < shownDrawn_.size(); ++i)
        addOnScreen(shownDrawn_[i], shown, rects);
    shownDrawn_.resize(common);
    shownDrawn_.insert(shownDrawn_.end(), drawn_.begin() + qsizetype(common), drawn_.end());
    // Joined in pairs, so that many rectangles do not cost a join each with a growing region.
    std::vector<QRegion> parts(rects.begin(), rects.end());
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] += parts[i + step];
    return parts.empty() ? QRegion() : parts.front();
}

// Where one drawing request lies on the screen, within what shows: a marker's box, or a line's
// in pieces along it, so that a long diagonal edge does not take its whole box.
void PictureBox::addOnScreen(const Drawn &d, const QRect &shown, std::vector<QRect> &rects) const
{
    // A line's pixels stray half a pixel from its course.
    constexpr int Margin = 2;
    const double x1 = double(zoom_.centreOnScreen(d.x1)), y1 = double(zoom_.centreOnScreen(d.y1));
    if (d.marker) {
        constexpr int m = DrawingLayer::MarkerRadius + Margin;
        const QRect box = QRect(QPoint(screenInt(int64_t(x1) - m), screenInt(int64_t(y1) - m)),
                                QPoint(screenInt(int64_t(x1) + m), screenInt(int64_t(y1) + m)))
                          & shown;
        if (!box.isEmpty())
            rects.push_back(box);
        return;
    }
    const double dx = double(zoom_.centreOnScreen(d.x2)) - x1, dy = double(zoom_.centreOnScreen(d.y2)) - y1;
    // The part of the line within what shows (Liang and Barsky's clipping).
    double from = 0, to = 1;
    const double edges[4][2] = {{-dx, x1 - (shown.left() - Margin)},
                                {dx, (shown.right() + Margin) - x1},
                                {-dy, y1 - (shown.top() - Margin)},
                                {dy, (shown.bottom() + Margin) - y1}};
    for (const auto &[p, q] : edges) {
        if (p == 0) {
            if (q < 0)
                return;
            continue;
        }
        const double t = q / p;
        if (p < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
    }
    if (from > to)
        return;
    constexpr double PieceLength = 64;
    const int pieces = std::max(1, int(std::ceil(std::max(std::abs(dx), std::abs(dy)) * (to - from) / PieceLength)));
    for (int k = 0; k < pieces; ++k) {
        const double a = from + (to - from) * k / pieces, b = from + (to - from) * (k + 1) / pieces;
        const double left = x1 + dx * std::min(a, b), right = x1 + dx * std::max(a, b);
        const double top = y1 + dy * std::min(a, b), bottom = y1 + dy * std::max(a, b);
        const QRect box = QRect(QPoint(int(std::floor(std::min(left, right))) - Margin, int(std::floor(std::min(top, bottom))) - Margin),
                                QPoint(int(std::ceil(std::max(left, right))) + Margin, int(std::ceil(std::max(top, bottom))) + Margin))
                          & shown;
        if (!box.isEmpty())
            rects.push_back(box);
    }
}

void PictureBox::paintZoomed(const QRegion &region)
{
    const QRect bounds = region.boundingRect() & rect();
    if (bounds.isEmpty())
        return;
    // The drawing at its screen positions, only what reaches the area painted: sorted out
    // first in canvas pixels, which costs no scaling for the many that lie elsewhere.
    constexpr int r = DrawingLayer::MarkerRadius;
    const auto canvasFrom = [this](int64_t screen) { return floorDivide(screen * zoom_.out, zoom_.in) - 1; };
    const auto canvasTo = [this](int64_t screen) { return floorDivide((screen + 1) * zoom_.out, zoom_.in) + 1; };
    const int64_t left = canvasFrom(bounds.left() - r), right = canvasTo(bounds.right() + r);
    const int64_t top = canvasFrom(bounds.top() - r), bottom = canvasTo(bounds.bottom() + r);
    onScreen_.clear();
    for (const Drawn &d : drawn_) {
        if (std::max(d.x1, d.x2) < left || std::min(d.x1, d.x2) > right || std::max(d.y1, d.y2) < top
            || std::min(d.y1, d.y2) > bottom)
            continue;
        ScreenDrawn s{screenInt(zoom_.centreOnScreen(d.x1)), screenInt(zoom_.centreOnScreen(d.y1)),
                      screenInt(zoom_.centreOnScreen(d.x2)), screenInt(zoom_.centreOnScreen(d.y2)), 0, 0, d.marker != 0};
        s.top = std::min(s.y1, s.y2) - r;
        s.bottom = std::max(s.y1, s.y2) + r;
        onScreen_.push_back(s);
    }
    QPainter painter(this);
    QImage *const direct = backingImage(painter);
    const QPoint offset = direct ? painter.deviceTransform().map(QPoint(0, 0)) : QPoint();
    const QRect reachable = direct ? direct->rect().translated(-offset) & rect() : rect();
    const QRgb background = palette().window().color().rgb();
    for (int top = bounds.top(); top <= bounds.bottom(); top += BandRows) {
        const QRegion band = region & reachable
                             & QRect(bounds.left(), top, bounds.width(), std::min(BandRows, bounds.bottom() + 1 - top));
        if (band.isEmpty())
            continue;
        const QRect area = band.boundingRect();
        composeZoomed(area, background);
        for (const QRect &part : band) {
            const QRect inStrip = part.translated(-area.topLeft());
            if (!direct) {
                painter.drawImage(part.topLeft(), zoomStrip_, inStrip);
                continue;
            }
            // Straight into the backing store, as at 1:1; only the band's own rectangles, so
            // that a window above the canvas keeps its pixels.
            for (int y = 0; y < part.height(); ++y)
                std::memcpy(direct->scanLine(part.top() + y + offset.y()) + (part.left() + offset.x()) * 4,
                            zoomStrip_.constScanLine(inStrip.top() + y) + inStrip.left() * 4, size_t(part.width()) * 4);
        }
    }
}

void PictureBox::composeZoomed(const QRect &area, QRgb background)
{
    if (zoomStrip_.width() < area.width() || zoomStrip_.height() < area.height())
        zoomStrip_ = QImage(std::max(zoomStrip_.width(), area.width()), std::max(zoomStrip_.height(), area.height()),
                            QImage::Format_RGB32);
    background |= 0xff000000u;
    if (zoom_.out == 1)
        enlargeInto(area, background);
    else
        reduceInto(area, background);

    // The drawing at the screen's size, over the picture.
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
    constexpr int T = InkTiles::Size;
    for (const int tile : zoomInk_.inked) {
        const uint8_t *ink = zoomInk_.inkOrNull(tile);
        const int left = tile % zoomInk_.wide * T, top = tile / zoomInk_.wide * T;
        const int rows = std::min(T, area.height() - top), columns = std::min(T, area.width() - left);
        for (int y = 0; y < rows; ++y) {
            auto *out = reinterpret_cast<uint32_t *>(zoomStrip_.scanLine(top + y)) + left;
            const uint8_t *values = ink + y * T;
            for (int x = 0; x < columns; ++x)
                if (values[x])
                    out[x] = inks_[values[x]];
        }
    }
    zoomInk_.erase();
}

// Each picture pixel a square of its own colour: runs of one colour, and rows that repeat
// the one above them copied.
void PictureBox::enlargeInto(const QRect &area, QRgb background)
{
    const int in = zoom_.in, width = area.width();
    const int64_t firstColumn = floorDivide(area.left(), in);
    for (int y = 0; y < area.height(); ++y) {
        auto *out = reinterpret_cast<uint32_t *>(zoomStrip_.scanLine(y));
        const int64_t row = floorDivide(area.top() + y, in);
        if (y > 0 && floorDivide(area.top() + y - 1, in) == row) {
            std::memcpy(out, zoomStrip_.constScanLine(y - 1), size_t(width) * 4);
            continue;
        }
        if (row < 0 || row >= picture_.height()) {
            std::fill(out, out + width, background);
            continue;
        }
        const auto *in32 = reinterpret_cast<const uint32_t *>(picture_.constScanLine(int(row)));
        int64_t column = firstColumn;
        for (int x = 0, run = int(firstColumn * in + in - area.left()); x < width; x += run, run = in, ++column) {
            const uint32_t colour = column >= 0 && column < picture_.width() ? in32[column] | 0xff000000u : background;
            std::fill(out + x, out + std::min(width, x + run), colour);
        }
    }
}

// Each screen pixel the mean of four samples of its block of picture pixels: smooth, and the
// same whichever part of the screen is painted (Qt's painter blends a part painted alone a
// little differently), for four picture pixels read a screen pixel.
void PictureBox::reduceInto(const QRect &area, QRgb background)
{
    const int out = zoom_.out, width = area.width();
    const int near = out / 4, far = 3 * out / 4;
    const int pictureWidth = picture_.width(), pictureHeight = picture_.height();
    const int64_t firstColumn = int64_t(area.left()) * out;
    // Where the block reaches past the picture's edge, its samples keep to the picture.
    const auto sample = [](int64_t start, int offset, int size) { return int(std::min<int64_t>(start + offset, size - 1)); };
    for (int y = 0; y < area.height(); ++y) {
        auto *target = reinterpret_cast<uint32_t *>(zoomStrip_.scanLine(y));
        const int64_t row = int64_t(area.top() + y) * out;
        const int pictureEnd = row < pictureHeight
                                   ? int(std::clamp<int64_t>((pictureWidth - firstColumn + out - 1) / out, 0, width))
                                   : 0;
        if (pictureEnd > 0) {
            const auto *upper = reinterpret_cast<const uint32_t *>(picture_.constScanLine(sample(row, near, pictureHeight)));
            const auto *lower = reinterpret_cast<const uint32_t *>(picture_.constScanLine(sample(row, far, pictureHeight)));
            int64_t column = firstColumn;
            for (int x = 0; x < pictureEnd; ++x, column += out) {
                const int left = sample(column, near, pictureWidth), right = sample(column, far, pictureWidth);
                const uint32_t p[4] = {upper[left], upper[right], lower[left], lower[right]};
                uint32_t redBlue = 0, green = 0;
                for (const uint32_t v : p) {
                    redBlue += v & 0xff00ffu;
                    green += v & 0x00ff00u;
                }
                target[x] = ((redBlue + 0x020002u) >> 2 & 0xff00ffu) | ((green + 0x000200u) >> 2 & 0x00ff00u) | 0xff000000u;
            }
        }
        std::fill(target + pictureEnd, target + width, background);
    }
}
