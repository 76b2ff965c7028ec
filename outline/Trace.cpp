// SPDX-License-Identifier: MIT
#include "Trace.h"

#include "Simplify.h"

#include <quorvane/collision_geometry.hpp>

#include <algorithm>
#include <bit>
#include <cstdlib>

using quorvane::Vertex;

OpaqueMask::OpaqueMask(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), wordsPerRow_((std::size_t(width_) + 63) / 64),
      bits_(wordsPerRow_ * std::size_t(height_), 0)
{
}

OpaqueMask opaqueMask(const QImage &picture, const TraceOptions &options)
{
    const QImage::Format format = picture.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return opaqueMask(picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32), options);
    OpaqueMask mask(picture.width(), picture.height());
    const int w = mask.width(), h = mask.height();
    // Premultiplying leaves alpha as it was, so the loader's pictures are read as they are.
    if (picture.hasAlphaChannel()) {
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]) >= options.alphaThreshold)
                    mask.set(x, y);
        }
        return mask;
    }
    mask.background = options.background.value_or(picture.isNull() ? 0 : picture.pixel(0, 0)) | 0xff000000u;
    const int r = qRed(mask.background), g = qGreen(mask.background), b = qBlue(mask.background);
    const int within = options.colourTolerance;
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const bool edgeRow = y == 0 || y == h - 1;
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            const bool opaque = std::abs(qRed(c) - r) > within || std::abs(qGreen(c) - g) > within || std::abs(qBlue(c) - b) > within;
            if (opaque)
                mask.set(x, y);
            if (edgeRow || x == 0 || x == w - 1) {
                ++mask.borderPixels;
                mask.borderNotBackground += opaque;
            }
        }
    }
    return mask;
}

namespace {

// Fills the region of pixels joined side by side that holds (x, y), a row's run at a time:
// take(x, y) for every pixel where belongs(x, y), which take makes false. The number taken.
template <typename Belongs, typename Take>
std::size_t fill(int x, int y, int width, int height, const Belongs &belongs, const Take &take)
{
    std::size_t taken = 0;
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (!belongs(sx, sy))
            continue;
        int left = sx, right = sx;
        while (left > 0 && belongs(left - 1, sy))
            --left;
        while (right + 1 < width && belongs(right + 1, sy))
            ++right;
        for (int i = left; i <= right; ++i)
            take(i, sy);
        taken += std::size_t(right - left + 1);
        // One seed for each run of the rows above and below that touches this one.
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            for (int i = left; i <= right; ++i)
                if (belongs(i, ny) && (i == left || !belongs(i - 1, ny)))
                    seeds.push_back({i, ny});
        }
    }
    return taken;
}

// The outer edge of the region whose first pixel in reading order is (sx, sy), walked along
// pixel edges with the region on the right (on the picture, Y downwards): clockwise, a vertex
// at every turn. Where two of the region's pixels meet only at a corner, the walk turns towards
// the region, so it goes round a pocket of background that opens only at a corner and never
// meets itself.
template <typename Inside>
std::vector<Vertex> outerEdge(int sx, int sy, const Inside &inside)
{
    // East, south, west, north; a right turn is the next one.
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    int cx = sx, cy = sy, d = 0; // along the top edge of the first pixel, which has nothing above
    std::vector<Vertex> out;
    do {
        cx += dx[d];
        cy += dy[d];
        // The pixels ahead on the left and on the right, seen from corner (cx, cy).
        const int lx[4] = {cx, cx, cx - 1, cx - 1}, ly[4] = {cy - 1, cy, cy, cy - 1};
        const int rx[4] = {cx, cx - 1, cx - 1, cx}, ry[4] = {cy, cy, cy - 1, cy - 1};
        int turned = d;
        if (inside(lx[d], ly[d]))
            turned = (d + 3) % 4;
        else if (!inside(rx[d], ry[d]))
            turned = (d + 1) % 4;
        if (turned != d)
            out.push_back(Vertex{std::int16_t(cx), std::int16_t(cy)});
        d = turned;
    } while (!(cx == sx && cy == sy && d == 0));
    // The walk's first corner is found last.
    std::rotate(out.begin(), out.end() - 1, out.end());
    return out;
}

// (0, 0) reads as a vertex never placed: cut the corner there by half a pixel instead.
void avoidTheOrigin(std::vector<Vertex> &outline)
{
    const auto at = std::find(outline.begin(), outline.end(), Vertex{0, 0});
    if (at == outline.end())
        return;
    const std::size_t i = std::size_t(at - outline.begin()), n = outline.size();
    const Vertex before = outline[(i + n - 1) % n], after = outline[(i + 1) % n];
    const auto toward = [](Vertex p) {
        return Vertex{std::int16_t(p.x > 0 ? 1 : p.x < 0 ? -1 : 0), std::int16_t(p.y > 0 ? 1 : p.y < 0 ? -1 : 0)};
    };
    outline[i] = toward(before);
    outline.insert(outline.begin() + std::ptrdiff_t(i) + 1, toward(after));
    outline = dropRedundantVertices(outline);
}

// The edge simplified as the options ask: cutting the corner at (0, 0) adds a vertex, which
// the limit must leave room for.
std::vector<Vertex> simplified(const std::vector<Vertex> &edge, const TraceOptions &options)
{
    const std::size_t limit = std::max<std::size_t>(options.maxVertices, 4);
    std::vector<Vertex> outline = simplifyOutline(edge, options.tolerance, limit);
    avoidTheOrigin(outline);
    if (outline.size() > limit) {
        outline = simplifyOutline(edge, options.tolerance, limit - 1);
        avoidTheOrigin(outline);
    }
    // A region a few pixels across can simplify to nothing: then its edge as it is.
    if (!quorvane::is_simple(outline)) {
        outline = edge;
        avoidTheOrigin(outline);
    }
    // Unless that is beyond the limit: the corner cut after simplifying crossed a shortcut, so
    // cut it first, and every vertex kept is one of the cut edge's.
    if (outline.size() > limit) {
        std::vector<Vertex> within = simplifyOutline(outline, options.tolerance, limit);
        if (quorvane::is_simple(within))
            outline = std::move(within);
    }
    return outline;
}

} // namespace

// Each region is found at its first pixel in reading order and filled into `visited`, which
// tells it from the regions not yet found; its edge is walked on the opaque pixels it visited,
// and then it leaves the mask, which tells it from the regions found before it. Two bits a
// pixel in all, where a label for each pixel would take 32.
std::vector<std::vector<Vertex>> traceOutlines(OpaqueMask mask, const TraceOptions &options)
{
    const int w = mask.width(), h = mask.height();
    OpaqueMask visited(w, h);
    struct Region {
        std::size_t size;
        std::vector<Vertex> outline;
    };
    std::vector<Region> regions;
    const auto unvisited = [&](int x, int y) { return mask.at(x, y) && !visited.at(x, y); };
    const auto current = [&](int x, int y) { return mask.at(x, y) && visited.at(x, y); };
    for (int y = 0; y < h; ++y)
        for (std::size_t k = 0; k < mask.wordsPerRow(); ++k)
            while (const std::uint64_t left = mask.row(y)[k] & ~visited.row(y)[k]) {
                const int x = int(k * 64) + std::countr_zero(left);
                const std::size_t size = fill(x, y, w, h, unvisited, [&](int px, int py) { visited.set(px, py); });
                regions.push_back({size, simplified(outerEdge(x, y, current), options)});
                fill(x, y, w, h, current, [&](int px, int py) { mask.clear(px, py); });
            }
    std::stable_sort(regions.begin(), regions.end(), [](const Region &a, const Region &b) { return a.size > b.size; });
    std::vector<std::vector<Vertex>> outlines;
    outlines.reserve(regions.size());
    for (Region &region : regions)
        outlines.push_back(std::move(region.outline));
    return outlines;
}

std::vector<std::vector<Vertex>> traceOutlines(const QImage &picture, const TraceOptions &options)
{
    return traceOutlines(opaqueMask(picture, options), options);
}
