// SPDX-License-Identifier: MIT
#include "raster/ZoomedDrawing.h"

#include "raster/DrawingLayer.h"
#include "raster/Rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rows composed at a time.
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

void ZoomedDrawing::drawMarker(int x, int y)
{
    drawn_.push_back({x, y, x, y, 1});
}

void ZoomedDrawing::drawLine(int x1, int y1, int x2, int y2)
{
    drawn_.push_back({x1, y1, x2, y2, 0});
}

void ZoomedDrawing::clear()
{
    drawn_.clear();
    cleared_ = true;
}

void ZoomedDrawing::drawInto(DrawingLayer &layer)
{
    if (cleared_)
        layer.clear();
    layer.beginBatch();
    for (const Drawn &d : drawn_)
        if (d.marker)
            layer.drawMarker(d.x1, d.y1);
        else
            layer.drawLine(d.x1, d.y1, d.x2, d.y2);
    layer.endBatch();
    *this = ZoomedDrawing();
}

// Drawing requests that differ beyond this many are a new outline: everything that shows is
// painted again rather than joined piece by piece.
constexpr size_t ManyChanges = 256;

QRegion ZoomedDrawing::takeChangedRegion(ZoomLevel level, const QRect &shown, bool all)
{
    const auto everything = [&] {
        shown_ = drawn_;
        return QRegion(shown);
    };
    const size_t common = std::min(drawn_.size(), shown_.size());
    size_t differing = std::max(drawn_.size(), shown_.size()) - common;
    if (all || differing > ManyChanges)
        return everything();
    std::vector<QRect> rects;
    // A click changes a few requests of tens of thousands: skip equal runs as bytes.
    constexpr size_t Run = 64;
    for (size_t i = 0; i < common; ++i) {
        if (i % Run == 0 && i + Run <= common
            && std::memcmp(&shown_[i], &drawn_[i], Run * sizeof(Drawn)) == 0) {
            i += Run - 1;
            continue;
        }
        if (shown_[i] == drawn_[i])
            continue;
        if (++differing > ManyChanges)
            return everything();
        addOnScreen(shown_[i], level, shown, rects);
        addOnScreen(drawn_[i], level, shown, rects);
        shown_[i] = drawn_[i];
    }
    for (size_t i = common; i < drawn_.size(); ++i)
        addOnScreen(drawn_[i], level, shown, rects);
    for (size_t i = common; i < shown_.size(); ++i)
        addOnScreen(shown_[i], level, shown, rects);
    shown_.resize(common);
    shown_.insert(shown_.end(), drawn_.begin() + qsizetype(common), drawn_.end());
    // Joined in pairs, so that many rectangles do not cost a join each with a growing region.
    std::vector<QRegion> parts(rects.begin(), rects.end());
    for (size_t step = 1; step < parts.size(); step *= 2)
        for (size_t i = 0; i + step < parts.size(); i += 2 * step)
            parts[i] += parts[i + step];
    return parts.empty() ? QRegion() : parts.front();
}

// Where one drawing request lies on the screen, within what shows: a marker's box, or a line's
// in pieces along it, so that a long diagonal edge does not take its whole box.
void ZoomedDrawing::addOnScreen(const Drawn &d, ZoomLevel level, const QRect &shown, std::vector<QRect> &rects) const
{
    // A line's pixels stray half a pixel from its course.
    constexpr int Margin = 2;
    const double x1 = double(level.centreOnScreen(d.x1)), y1 = double(level.centreOnScreen(d.y1));
    if (d.marker) {
        constexpr int m = DrawingLayer::MarkerRadius + Margin;
        const QRect box = QRect(QPoint(screenInt(int64_t(x1) - m), screenInt(int64_t(y1) - m)),
                                QPoint(screenInt(int64_t(x1) + m), screenInt(int64_t(y1) + m)))
                          & shown;
        if (!box.isEmpty())
            rects.push_back(box);
        return;
    }
    const double dx = double(level.centreOnScreen(d.x2)) - x1, dy = double(level.centreOnScreen(d.y2)) - y1;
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

void ZoomedDrawing::paint(const QImage &picture, QRgb background, const DrawingLayer &colours, ZoomLevel level,
                          const QRegion &region, const PaintTarget &target)
{
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty())
        return;
    sortOutOnScreen(level, bounds);
    // A new level or a scroll paints most of its bounds: the drawing goes in once for all of
    // them, on several cores when it is long. Clipping each edge to each band of rows instead
    // cost more than drawing it, as most of a random outline's edges cross every band. A zoomed
    // click paints boxes scattered along a few edges: there each band draws only what reaches
    // its own part, as most of the bounds is not painted.
    int64_t painted = 0;
    for (const QRect &part : region)
        painted += int64_t(part.width()) * part.height();
    const bool whole = 2 * painted >= int64_t(bounds.width()) * bounds.height();
    if (whole)
        drawOnScreen(bounds, true);
    for (int top = bounds.top(); top <= bounds.bottom(); top += BandRows) {
        const QRegion band = region & QRect(bounds.left(), top, bounds.width(), std::min(BandRows, bounds.bottom() + 1 - top));
        if (band.isEmpty())
            continue;
        const QRect area = band.boundingRect();
        if (!whole)
            drawOnScreen(area, false);
        compose(picture, background, colours.inks(), level, area, whole ? bounds.topLeft() : area.topLeft());
        // Only the band's own rectangles, so that a window above the canvas keeps its pixels.
        for (const QRect &part : band) {
            const QRect inStrip = part.translated(-area.topLeft());
            for (int y = 0; y < part.height(); ++y)
                std::memcpy(target.at(part.topLeft() + QPoint(0, y)), strip_.constScanLine(inStrip.top() + y) + inStrip.left() * 4,
                            size_t(part.width()) * 4);
        }
        if (!whole)
            ink_.erase();
    }
    ink_.erase();
}

// The drawing that reaches bounds, at its screen positions: sorted out in canvas pixels, which
// costs no scaling for the many that lie elsewhere.
void ZoomedDrawing::sortOutOnScreen(ZoomLevel level, const QRect &bounds)
{
    constexpr int r = DrawingLayer::MarkerRadius;
    const auto canvasFrom = [level](int64_t screen) { return floorDivide(screen * level.out, level.in) - 1; };
    const auto canvasTo = [level](int64_t screen) { return floorDivide((screen + 1) * level.out, level.in) + 1; };
    const int64_t left = canvasFrom(bounds.left() - r), right = canvasTo(bounds.right() + r);
    const int64_t top = canvasFrom(bounds.top() - r), bottom = canvasTo(bounds.bottom() + r);
    onScreen_.clear();
    for (const Drawn &d : drawn_) {
        if (std::max(d.x1, d.x2) < left || std::min(d.x1, d.x2) > right || std::max(d.y1, d.y2) < top
            || std::min(d.y1, d.y2) > bottom)
            continue;
        ScreenDrawn s{screenInt(level.centreOnScreen(d.x1)), screenInt(level.centreOnScreen(d.y1)),
                      screenInt(level.centreOnScreen(d.x2)), screenInt(level.centreOnScreen(d.y2)), 0, 0, d.marker != 0};
        s.top = std::min(s.y1, s.y2) - r;
        s.bottom = std::max(s.y1, s.y2) + r;
        onScreen_.push_back(s);
    }
}

// What reaches area into ink_, with area's top-left corner at its origin; through the batch,
// which pays for sorting it out only where there is much to draw.
void ZoomedDrawing::drawOnScreen(const QRect &area, bool inBatch)
{
    if (ink_.wide * InkTiles::Size < area.width() || ink_.high * InkTiles::Size < area.height())
        ink_.resize(QSize(std::max(ink_.wide * InkTiles::Size, area.width()),
                          std::max(ink_.high * InkTiles::Size, area.height())));
    const int dx = area.left(), dy = area.top();
    const InkClip clip{0, 0, area.width() - 1, area.height() - 1, &ink_.inked};
    for (const ScreenDrawn &s : onScreen_) {
        if (s.bottom < area.top() || s.top > area.bottom())
            continue;
        if (!inBatch)
            s.marker ? rasteriseMarker(ink_, clip, s.x1 - dx, s.y1 - dy)
                     : rasteriseLine(ink_, clip, s.x1 - dx, s.y1 - dy, s.x2 - dx, s.y2 - dy);
        else if (s.marker)
            batch_.addMarker(s.x1 - dx, s.y1 - dy);
        else
            batch_.addLine(s.x1 - dx, s.y1 - dy, s.x2 - dx, s.y2 - dy);
    }
    batch_.drawInto(ink_, area.size());
}

void ZoomedDrawing::compose(const QImage &picture, QRgb background, const QRgb inks[3], ZoomLevel level,
                            const QRect &area, QPoint inkOrigin)
{
    if (strip_.width() < area.width() || strip_.height() < area.height())
        strip_ = QImage(std::max(strip_.width(), area.width()), std::max(strip_.height(), area.height()),
                            QImage::Format_RGB32);
    background |= 0xff000000u;
    if (level.out == 1)
        enlargeInto(picture, level.in, area, background);
    else
        reduceInto(picture, level.out, area, background);

    // The drawing over the picture.
    constexpr int T = InkTiles::Size;
    const int inkLeft = area.left() - inkOrigin.x(), inkRight = area.right() - inkOrigin.x();
    for (int y = 0; y < area.height(); ++y) {
        const int inkY = area.top() + y - inkOrigin.y();
        auto *out = reinterpret_cast<uint32_t *>(strip_.scanLine(y));
        const int rowStart = (inkY >> InkTiles::Shift) * ink_.wide;
        for (int column = inkLeft >> InkTiles::Shift; column <= inkRight >> InkTiles::Shift; ++column) {
            const uint8_t *tile = ink_.inkOrNull(rowStart + column);
            if (!tile)
                continue;
            const uint8_t *values = tile + (inkY & (T - 1)) * T;
            const int start = column * T, end = std::min(inkRight, start + T - 1);
            for (int x = std::max(inkLeft, start); x <= end; ++x)
                if (const uint8_t value = values[x - start])
                    out[x - inkLeft] = inks[value];
        }
    }
}

// Each picture pixel a square of its own colour: runs of one colour, and rows that repeat
// the one above them copied.
void ZoomedDrawing::enlargeInto(const QImage &picture, int in, const QRect &area, QRgb background)
{
    const int width = area.width();
    const int64_t firstColumn = floorDivide(area.left(), in);
    for (int y = 0; y < area.height(); ++y) {
        auto *out = reinterpret_cast<uint32_t *>(strip_.scanLine(y));
        const int64_t row = floorDivide(area.top() + y, in);
        if (y > 0 && floorDivide(area.top() + y - 1, in) == row) {
            std::memcpy(out, strip_.constScanLine(y - 1), size_t(width) * 4);
            continue;
        }
        if (row < 0 || row >= picture.height()) {
            std::fill(out, out + width, background);
            continue;
        }
        const auto *in32 = reinterpret_cast<const uint32_t *>(picture.constScanLine(int(row)));
        int64_t column = firstColumn;
        for (int x = 0, run = int(firstColumn * in + in - area.left()); x < width; x += run, run = in, ++column) {
            const uint32_t colour = column >= 0 && column < picture.width() ? in32[column] | 0xff000000u : background;
            std::fill(out + x, out + std::min(width, x + run), colour);
        }
    }
}

// Each screen pixel the mean of four samples of its block of picture pixels: smooth, and the
// same whichever part of the screen is painted (Qt's painter blends a part painted alone a
// little differently), for four picture pixels read a screen pixel.
void ZoomedDrawing::reduceInto(const QImage &picture, int out, const QRect &area, QRgb background)
{
    const int width = area.width();
    const int near = out / 4, far = 3 * out / 4;
    const int pictureWidth = picture.width(), pictureHeight = picture.height();
    const int64_t firstColumn = int64_t(area.left()) * out;
    // Where the block reaches past the picture's edge, its samples keep to the picture.
    const auto sample = [](int64_t start, int offset, int size) { return int(std::min<int64_t>(start + offset, size - 1)); };
    for (int y = 0; y < area.height(); ++y) {
        auto *target = reinterpret_cast<uint32_t *>(strip_.scanLine(y));
        const int64_t row = int64_t(area.top() + y) * out;
        const int pictureEnd = row < pictureHeight
                                   ? int(std::clamp<int64_t>((pictureWidth - firstColumn + out - 1) / out, 0, width))
                                   : 0;
        if (pictureEnd > 0) {
            const auto *upper = reinterpret_cast<const uint32_t *>(picture.constScanLine(sample(row, near, pictureHeight)));
            const auto *lower = reinterpret_cast<const uint32_t *>(picture.constScanLine(sample(row, far, pictureHeight)));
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
