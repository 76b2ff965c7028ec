// SPDX-License-Identifier: MIT
#include "raster/DrawingLayer.h"

#include "raster/WorkerPool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int TileBytes = DrawingLayer::TileSize * DrawingLayer::TileSize;
// Rows of a tile compared as one band when looking for what changed.
constexpr int BandRows = 8;
// Below this many pixels a batch is drawn on the calling thread: waking the others costs more.
constexpr int64_t ParallelPixels = 1 << 18;

struct RingPoint {
    int dx, dy;
};

struct Ring {
    RingPoint points[8 * (DrawingLayer::MarkerRadius + 1)];
    int count = 0;
};

// The distinct offsets of the marker's pixels from its centre, by the midpoint algorithm.
constexpr Ring markerRing()
{
    Ring ring{};
    const auto add = [&ring](int dx, int dy) {
        for (int i = 0; i < ring.count; ++i)
            if (ring.points[i].dx == dx && ring.points[i].dy == dy)
                return;
        ring.points[ring.count++] = {dx, dy};
    };
    int x = 0, y = DrawingLayer::MarkerRadius;
    int decision = 1 - DrawingLayer::MarkerRadius;
    while (x <= y) {
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                add(sx * x, sy * y);
                add(sx * y, sy * x);
            }
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
    return ring;
}

constexpr Ring MarkerRing = markerRing();

// The same, as offsets in a tile's bytes.
constexpr auto MarkerOffsets = [] {
    std::array<int, MarkerRing.count> offsets{};
    for (int i = 0; i < MarkerRing.count; ++i)
        offsets[i] = MarkerRing.points[i].dy * DrawingLayer::TileSize + MarkerRing.points[i].dx;
    return offsets;
}();

// For a marker whose box crosses into the next tile column at dx = splitX and into the next
// row at dy = splitY (from 1 - MarkerRadius up to MarkerRadius; MarkerRadius + 1 when it does
// not), indexed [splitY + MarkerRadius - 1][splitX + MarkerRadius - 1]: one bit for each of
// the four tiles (left or right, then upper or lower) that its ring reaches.
constexpr auto QuadrantsReached = [] {
    constexpr int Splits = 2 * DrawingLayer::MarkerRadius + 1;
    std::array<std::array<uint8_t, Splits>, Splits> reached{};
    for (int sy = 0; sy < Splits; ++sy)
        for (int sx = 0; sx < Splits; ++sx)
            for (int i = 0; i < MarkerRing.count; ++i) {
                const RingPoint p = MarkerRing.points[i];
                const int splitX = sx + 1 - DrawingLayer::MarkerRadius, splitY = sy + 1 - DrawingLayer::MarkerRadius;
                reached[sy][sx] |= uint8_t(1 << (int(p.dx >= splitX) | int(p.dy >= splitY) << 1));
            }
    return reached;
}();

int offsetInTile(int x, int y)
{
    return (y & (DrawingLayer::TileSize - 1)) << DrawingLayer::TileShift | (x & (DrawingLayer::TileSize - 1));
}

uint64_t word(const uint8_t *bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Qt's own rounding for blending, so a translucent picture looks as Qt's painter shows it.
uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

uint over(QRgb premultiplied, QRgb background)
{
    const uint alpha = qAlpha(premultiplied);
    return alpha == 255 ? premultiplied : premultiplied + byteMul(background, 255 - alpha);
}

// Pixels from..to of a picture row as opaque 32-bit pixels over the background.
void pictureRow(const QImage &picture, int y, int from, int to, uint32_t *out, QRgb background)
{
    const uchar *row = picture.constScanLine(y);
    const int count = to - from;
    switch (picture.format()) {
    case QImage::Format_RGB32: {
        const auto *in = reinterpret_cast<const uint32_t *>(row) + from;
        for (int i = 0; i < count; ++i)
            out[i] = in[i] | 0xff000000u;
        break;
    }
    case QImage::Format_ARGB32_Premultiplied: {
        const auto *in = reinterpret_cast<const uint32_t *>(row) + from;
        for (int i = 0; i < count; ++i)
            out[i] = over(in[i], background);
        break;
    }
    case QImage::Format_ARGB32: {
        const auto *in = reinterpret_cast<const uint32_t *>(row) + from;
        for (int i = 0; i < count; ++i)
            out[i] = over(qPremultiply(in[i]), background);
        break;
    }
    case QImage::Format_BGR888: {
        const uchar *in = row + 3 * from;
        for (int i = 0; i < count; ++i, in += 3)
            out[i] = 0xff000000u | uint(in[2]) << 16 | uint(in[1]) << 8 | in[0];
        break;
    }
    default:
        for (int i = 0; i < count; ++i)
            out[i] = over(qPremultiply(picture.pixel(from + i, y)), background);
    }
}

} // namespace

DrawingLayer::DrawingLayer() = default;
DrawingLayer::~DrawingLayer() = default;

void DrawingLayer::setColors(QRgb marker, QRgb line)
{
    if (inks_[1] == marker && inks_[2] == line)
        return;
    inks_[1] = marker;
    inks_[2] = line;
    wholeChanged_ |= QRect(QPoint(0, 0), size_);
}

void DrawingLayer::resize(QSize size)
{
    if (size == size_)
        return;
    wholeChanged_ |= QRect(0, 0, std::max(size_.width(), size.width()), std::max(size_.height(), size.height()));
    const int oldTilesWide = tilesWide_;
    tilesWide_ = (size.width() + TileSize - 1) / TileSize;
    tilesHigh_ = (size.height() + TileSize - 1) / TileSize;
    for (Frame &frame : frames_) {
        std::vector<std::unique_ptr<uint8_t[]>> oldTiles = std::move(frame.tiles);
        const std::vector<int> oldInked = std::move(frame.inked);
        frame.tiles.clear();
        frame.tiles.resize(size_t(tilesWide_) * tilesHigh_);
        frame.hasInk.assign(frame.tiles.size(), 0);
        frame.inked.clear();
        for (int old : oldInked) {
            const int column = old % oldTilesWide, row = old / oldTilesWide;
            if (column >= tilesWide_ || row >= tilesHigh_)
                continue;
            const int tile = row * tilesWide_ + column;
            frame.tiles[tile] = std::move(oldTiles[old]);
            frame.hasInk[tile] = 1;
            frame.inked.push_back(tile);
            // What lies past the new edges goes: it would come back if the layer grew again.
            uint8_t *pixels = frame.tiles[tile].get();
            const int keptColumns = std::min(TileSize, size.width() - column * TileSize);
            const int keptRows = std::min(TileSize, size.height() - row * TileSize);
            for (int y = 0; y < TileSize; ++y) {
                const int from = y < keptRows ? keptColumns : 0;
                std::memset(pixels + y * TileSize + from, 0, size_t(TileSize - from));
            }
        }
    }
    size_ = size;
    requests_.clear();
    requestedPixels_ = 0;
    drawn_ = {};
}

void DrawingLayer::clear()
{
    // What was asked before a clear would be erased unseen.
    requests_.clear();
    requestedPixels_ = 0;
    // The screen still shows the current frame: keep it to compare against, draw into the other.
    if (shown_ == current_)
        current_ ^= 1;
    erase(current());
}

void DrawingLayer::erase(Frame &frame)
{
    const auto eraseSome = [&frame](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            std::memset(frame.tiles[frame.inked[i]].get(), 0, TileBytes);
            frame.hasInk[frame.inked[i]] = 0;
        }
    };
    WorkerPool &pool = WorkerPool::shared();
    const size_t count = frame.inked.size();
    if (int64_t(count) * TileBytes < ParallelPixels * 8 || pool.threads() == 1) {
        eraseSome(0, count);
    } else {
        const int parts = pool.threads();
        pool.run(parts, [&](int part) { eraseSome(count * part / parts, count * (part + 1) / parts); });
    }
    frame.inked.clear();
}

uint8_t *DrawingLayer::newInkedTile(Frame &frame, int tile, std::vector<int> &inked)
{
    if (!frame.tiles[tile])
        frame.tiles[tile] = std::make_unique<uint8_t[]>(TileBytes);
    frame.hasInk[tile] = 1;
    inked.push_back(tile);
    return frame.tiles[tile].get();
}

void DrawingLayer::noteDrawn(int left, int top, int right, int bottom)
{
    // Only while the screen's frame is the one drawn into (the callers look); otherwise the
    // comparison finds it.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, size_.width() - 1);
    bottom = std::min(bottom, size_.height() - 1);
    if (left <= right && top <= bottom)
        drawn_.add(left, top, right, bottom);
}

void DrawingLayer::queueMarker(int centreX, int centreY)
{
    requests_.push_back({centreX, centreY, 0, 0, true});
    requestedPixels_ += MarkerRing.count;
}

void DrawingLayer::queueLine(int x1, int y1, int x2, int y2)
{
    requests_.push_back({x1, y1, x2, y2, false});
    requestedPixels_ += std::max(std::abs(int64_t(x2) - x1), std::abs(int64_t(y2) - y1)) + 1;
}

void DrawingLayer::markerIn(Frame &frame, const Clip &clip, int centreX, int centreY)
{
    constexpr int r = MarkerRadius;
    const int left = centreX - r, top = centreY - r, right = centreX + r, bottom = centreY + r;
    if (right < clip.left || left > clip.right || bottom < clip.top || top > clip.bottom)
        return;
    if (left >= clip.left && top >= clip.top && right <= clip.right && bottom <= clip.bottom) {
        const int column = left >> TileShift, row = top >> TileShift;
        // Most markers lie inside one tile: then every pixel is a fixed offset from the centre.
        if (column == right >> TileShift && row == bottom >> TileShift) {
            uint8_t *centre = inkedTile(frame, row * tilesWide_ + column, *clip.inked) + offsetInTile(centreX, centreY);
            for (int offset : MarkerOffsets)
                centre[offset] = 1;
            return;
        }
        // The rest (one in five) cross into the next tile column or row or both: the tiles
        // the ring reaches are looked up once, and each pixel picks its own by its offsets.
        const int splitX = std::min((column + 1) * TileSize - centreX, r + 1);
        const int splitY = std::min((row + 1) * TileSize - centreY, r + 1);
        const unsigned reached = QuadrantsReached[splitY + r - 1][splitX + r - 1];
        uint8_t *tiles[4] = {};
        for (int q = 0; q < 4; ++q)
            if (reached >> q & 1)
                tiles[q] = inkedTile(frame, (row + (q >> 1)) * tilesWide_ + column + (q & 1), *clip.inked);
        for (int i = 0; i < MarkerRing.count; ++i) {
            const RingPoint p = MarkerRing.points[i];
            const int q = int(p.dx >= splitX) | int(p.dy >= splitY) << 1;
            tiles[q][offsetInTile(centreX + p.dx, centreY + p.dy)] = 1;
        }
        return;
    }
    for (int i = 0; i < MarkerRing.count; ++i) {
        const RingPoint p = MarkerRing.points[i];
        const int x = centreX + p.dx, y = centreY + p.dy;
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            inkedTile(frame, (y >> TileShift) * tilesWide_ + (x >> TileShift), *clip.inked)[offsetInTile(x, y)] = 1;
    }
}

void DrawingLayer::lineIn(Frame &frame, const Clip &clip, int x1, int y1, int x2, int y2)
{
    // Both ends inside (an outline's edges nearly always): so is every pixel between, and the
    // walk needs no clipping.
    if (std::min(x1, x2) >= clip.left && std::max(x1, x2) <= clip.right && std::min(y1, y2) >= clip.top
        && std::max(y1, y2) <= clip.bottom) {
        unclippedLineIn(frame, *clip.inked, x1, y1, x2, y2);
        return;
    }
    const bool xMajor = std::abs(int64_t(x2) - x1) >= std::abs(int64_t(y2) - y1);
    // Walk along the longer axis ("major") and step the other ("minor") when the error says so.
    const int64_t major1 = xMajor ? x1 : y1, major2 = xMajor ? x2 : y2;
    const int64_t minor1 = xMajor ? y1 : x1, minor2 = xMajor ? y2 : x2;
    const int64_t majorLo = xMajor ? clip.left : clip.top, majorHi = xMajor ? clip.right : clip.bottom;
    const int64_t minorLo = xMajor ? clip.top : clip.left, minorHi = xMajor ? clip.bottom : clip.right;
    const int majorStep = major2 >= major1 ? 1 : -1;
    const int minorStep = minor2 >= minor1 ? 1 : -1;
    const int64_t majorLength = std::abs(major2 - major1);
    const int64_t minorLength = std::abs(minor2 - minor1);
    const int64_t twiceMajor = 2 * std::max<int64_t>(majorLength, 1);

    // The pixel at step k is minor1 + m(k) along the minor axis, with
    // m(k) = floor((2k * minorLength + majorLength) / twiceMajor), rising with k. Only the steps
    // whose pixel lies in the clip are walked.
    int64_t first = 0, last = majorLength;
    if (majorStep > 0) {
        first = std::max(first, majorLo - major1);
        last = std::min(last, majorHi - major1);
    } else {
        first = std::max(first, major1 - majorHi);
        last = std::min(last, major1 - majorLo);
    }
    const int64_t lowestOffset = minorStep > 0 ? minorLo - minor1 : minor1 - minorHi;
    const int64_t highestOffset = minorStep > 0 ? minorHi - minor1 : minor1 - minorLo;
    if (highestOffset < 0)
        return;
    if (minorLength == 0) {
        if (lowestOffset > 0)
            return;
    } else {
        if (lowestOffset > 0)
            first = std::max(first, (twiceMajor * lowestOffset - majorLength + 2 * minorLength - 1) / (2 * minorLength));
        last = std::min(last, (twiceMajor * (highestOffset + 1) - majorLength - 1) / (2 * minorLength));
    }
    if (first > last)
        return;

    int64_t minorOffset = 0;
    int64_t error = majorLength;
    if (first > 0) {
        const int64_t numerator = 2 * first * minorLength + majorLength;
        minorOffset = numerator / twiceMajor;
        error = numerator % twiceMajor;
    }
    // The tile under the walk changes every 64 steps at most: look it up only then.
    int tileColumn = -1, tileRow = -1;
    uint8_t *tile = nullptr;
    for (int64_t k = first; k <= last; ++k) {
        const int major = int(major1 + k * majorStep);
        const int minor = int(minor1 + minorOffset * minorStep);
        if (minor >= minorLo && minor <= minorHi) {
            const int x = xMajor ? major : minor;
            const int y = xMajor ? minor : major;
            if (x >> TileShift != tileColumn || y >> TileShift != tileRow) {
                tileColumn = x >> TileShift;
                tileRow = y >> TileShift;
                tile = inkedTile(frame, tileRow * tilesWide_ + tileColumn, *clip.inked);
            }
            tile[offsetInTile(x, y)] = 2;
        }
        error += 2 * minorLength;
        if (error >= twiceMajor) {
            error -= twiceMajor;
            ++minorOffset;
        }
    }
}

// The same pixels as lineIn's walk, for ends within the layer.
void DrawingLayer::unclippedLineIn(Frame &frame, std::vector<int> &inked, int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const bool xMajor = dx >= dy;
    const int majorLength = xMajor ? dx : dy, minorLength = xMajor ? dy : dx;
    const int twiceMajor = 2 * std::max(majorLength, 1);
    // Steps along x and y for a step along each axis.
    const int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    const int majorX = xMajor ? stepX : 0, majorY = xMajor ? 0 : stepY;
    const int minorX = xMajor ? 0 : stepX, minorY = xMajor ? stepY : 0;
    int x = x1, y = y1;
    int error = majorLength;
    int tileColumn = x >> TileShift, tileRow = y >> TileShift;
    uint8_t *tile = inkedTile(frame, tileRow * tilesWide_ + tileColumn, inked);
    for (int k = 0;; ++k) {
        if (x >> TileShift != tileColumn || y >> TileShift != tileRow) {
            tileColumn = x >> TileShift;
            tileRow = y >> TileShift;
            tile = inkedTile(frame, tileRow * tilesWide_ + tileColumn, inked);
        }
        tile[offsetInTile(x, y)] = 2;
        if (k == majorLength)
            return;
        x += majorX;
        y += majorY;
        error += 2 * minorLength;
        if (error >= twiceMajor) {
            error -= twiceMajor;
            x += minorX;
            y += minorY;
        }
    }
}

void DrawingLayer::beginBatch()
{
    batching_ = true;
}

void DrawingLayer::endBatch()
{
    batching_ = false;
    drawBatch();
}

// Each band of tile rows is drawn by one thread, from the requests that reach it, in their
// order: no two threads write one tile, and where drawings cross the later one lies on top.
void DrawingLayer::drawBatch()
{
    if (requests_.empty())
        return;
    Frame &frame = current();
    WorkerPool &pool = WorkerPool::shared();
    // Short requests (an outline's markers and edges) cost more to sort into bands than to draw.
    const bool parallel = requestedPixels_ >= ParallelPixels && requestedPixels_ >= 32 * int64_t(requests_.size());
    const int bands = parallel ? std::min(tilesHigh_, pool.threads() * 2) : 1;
    if (bands <= 1) {
        const Clip whole{0, 0, size_.width() - 1, size_.height() - 1, &frame.inked};
        for (const Request &r : requests_) {
            if (r.marker)
                markerIn(frame, whole, r.x1, r.y1);
            else
                lineIn(frame, whole, r.x1, r.y1, r.x2, r.y2);
        }
        requests_.clear();
        requestedPixels_ = 0;
        return;
    }
    const auto bandTop = [&](int band) { return tilesHigh_ * band / bands * TileSize; };
    const auto bandBottom = [&](int band) { return std::min(size_.height(), bandTop(band + 1)) - 1; };

    // Which requests reach each band, by a counting sort on their rows.
    std::vector<int> bandOfRow(static_cast<size_t>(tilesHigh_));
    for (int band = 0; band < bands; ++band)
        for (int row = bandTop(band) / TileSize; row * TileSize <= bandBottom(band); ++row)
            bandOfRow[row] = band;
    std::vector<std::pair<int, int>> reach(requests_.size(), {0, -1});
    std::vector<int> start(static_cast<size_t>(bands) + 1, 0);
    for (size_t i = 0; i < requests_.size(); ++i) {
        const Request &r = requests_[i];
        const int margin = r.marker ? MarkerRadius : 0;
        const int top = std::min(r.y1, r.marker ? r.y1 : r.y2) - margin;
        const int bottom = std::max(r.y1, r.marker ? r.y1 : r.y2) + margin;
        if (bottom < 0 || top >= size_.height())
            continue;
        reach[i] = {bandOfRow[std::max(top, 0) >> TileShift], bandOfRow[std::min(bottom, size_.height() - 1) >> TileShift]};
        for (int band = reach[i].first; band <= reach[i].second; ++band)
            ++start[band + 1];
    }
    for (int band = 0; band < bands; ++band)
        start[band + 1] += start[band];
    std::vector<int> order(static_cast<size_t>(start[bands]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < requests_.size(); ++i)
        for (int band = reach[i].first; band <= reach[i].second; ++band)
            order[fill[band]++] = int(i);

    std::vector<std::vector<int>> inked(static_cast<size_t>(bands));
    pool.run(bands, [&](int band) {
        const Clip clip{0, bandTop(band), size_.width() - 1, bandBottom(band), &inked[band]};
        for (int k = start[band]; k < start[band + 1]; ++k) {
            const Request &r = requests_[order[k]];
            if (r.marker)
                markerIn(frame, clip, r.x1, r.y1);
            else
                lineIn(frame, clip, r.x1, r.y1, r.x2, r.y2);
        }
    });
    for (const std::vector<int> &tiles : inked)
        frame.inked.insert(frame.inked.end(), tiles.begin(), tiles.end());
    requests_.clear();
    requestedPixels_ = 0;
}

QRgb DrawingLayer::pixel(int x, int y) const
{
    if (unsigned(x) >= unsigned(size_.width()) || unsigned(y) >= unsigned(size_.height()))
        return 0;
    const Frame &frame = current();
    const int tile = (y >> TileShift) * tilesWide_ + (x >> TileShift);
    if (!frame.hasInk[tile])
        return 0;
    return inks_[frame.tiles[tile][offsetInTile(x, y)]];
}

// Rectangles of 8 rows by multiples of 8 pixels that cover every pixel of one tile row whose
// ink differs between the frames, in the banded order that QRegion::setRects takes.
void DrawingLayer::differences(const Frame &before, const Frame &after, int tileRow, std::vector<QRect> &rects) const
{
    static const uint8_t blank[TileBytes] = {};
    const int rowTop = tileRow * TileSize;
    for (int bandTop = rowTop; bandTop < std::min(rowTop + TileSize, size_.height()); bandTop += BandRows) {
        const int bandHeight = std::min(BandRows, size_.height() - bandTop);
        const size_t bandStart = rects.size();
        for (int column = 0; column < tilesWide_; ++column) {
            const int tile = tileRow * tilesWide_ + column;
            if (!before.hasInk[tile] && !after.hasInk[tile])
                continue;
            const int offset = (bandTop - rowTop) * TileSize;
            const uint8_t *a = (before.hasInk[tile] ? before.tiles[tile].get() : blank) + offset;
            const uint8_t *b = (after.hasInk[tile] ? after.tiles[tile].get() : blank) + offset;
            if (std::memcmp(a, b, size_t(bandHeight) * TileSize) == 0)
                continue;
            unsigned differing = 0; // one bit for each 8 pixels across
            for (int row = 0; row < bandHeight; ++row)
                for (int w = 0; w < TileSize / 8; ++w)
                    if (word(a + row * TileSize + w * 8) != word(b + row * TileSize + w * 8))
                        differing |= 1u << w;
            const int left = column * TileSize + 8 * std::countr_zero(differing);
            const int right = std::min(column * TileSize + 8 * (32 - std::countl_zero(differing)), size_.width());
            if (rects.size() > bandStart && rects.back().right() + 1 == left)
                rects.back().setRight(right - 1);
            else
                rects.emplace_back(left, bandTop, right - left, bandHeight);
        }
    }
}

QRegion DrawingLayer::takeChangedRegion()
{
    QRegion region(wholeChanged_);
    wholeChanged_ = {};
    region += drawn_.rect();
    drawn_ = {};
    if (shown_ == current_)
        return region;

    const Frame &before = frames_[shown_];
    const Frame &after = current();
    WorkerPool &pool = WorkerPool::shared();
    const int64_t tilesToCompare = int64_t(before.inked.size() + after.inked.size());
    const int parts = tilesToCompare * TileBytes < ParallelPixels * 8 ? 1 : std::min(tilesHigh_, pool.threads() * 2);
    std::vector<std::vector<QRect>> found(size_t(std::max(parts, 1)));
    pool.run(parts, [&](int part) {
        for (int row = tilesHigh_ * part / parts; row < tilesHigh_ * (part + 1) / parts; ++row)
            differences(before, after, row, found[part]);
    });
    std::vector<QRect> rects;
    for (const std::vector<QRect> &some : found)
        rects.insert(rects.end(), some.begin(), some.end());
    QRegion differing;
    differing.setRects(rects.data(), int(rects.size()));
    shown_ = current_;
    return region.isEmpty() ? differing : region + differing;
}

void DrawingLayer::composite(const QImage &picture, QRgb background, const QRect &area, uchar *target,
                             qsizetype stride) const
{
    background |= 0xff000000u;
    const Frame &frame = current();
    const int from = area.left(), to = area.right() + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *out = reinterpret_cast<uint32_t *>(target + (y - area.top()) * stride);
        const int pictureEnd = y < picture.height() ? std::clamp(picture.width(), from, to) : from;
        if (pictureEnd > from)
            pictureRow(picture, y, from, pictureEnd, out, background);
        std::fill(out + (pictureEnd - from), out + (to - from), background);
        if (y >= size_.height())
            continue;
        const int inkEnd = std::min(to, size_.width());
        const int rowStart = (y >> TileShift) * tilesWide_;
        const int rowInTile = (y & (TileSize - 1)) * TileSize;
        for (int column = from >> TileShift; column <= (inkEnd - 1) >> TileShift; ++column) {
            if (!frame.hasInk[rowStart + column])
                continue;
            const uint8_t *ink = frame.tiles[rowStart + column].get() + rowInTile;
            const int start = column * TileSize;
            const int end = std::min(inkEnd, start + TileSize);
            for (int x = std::max(from, start); x < end;) {
                // Most of a row is blank: skip it 8 pixels at a time.
                if ((x & 7) == 0 && x + 8 <= end && word(ink + (x - start)) == 0) {
                    x += 8;
                    continue;
                }
                if (const uint8_t value = ink[x - start])
                    out[x - from] = inks_[value];
                ++x;
            }
        }
    }
}
