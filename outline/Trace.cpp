// SPDX-License-Identifier: MIT
#include "Trace.h"

#include "Simplify.h"

#include <quorvane/collision_geometry.hpp>

#include <algorithm>
#include <cstdint>
#include <numeric>

using quorvane::Vertex;

namespace {

class Mask
{
public:
    Mask(const QImage &picture, const TraceOptions &options)
        : width_(picture.width()), height_(picture.height()), opaque_(std::size_t(width_) * std::size_t(height_), 0)
    {
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
        const bool alpha = picture.hasAlphaChannel();
        const QRgb key = options.colourKey.value_or(image.isNull() ? 0 : image.pixel(0, 0));
        for (int y = 0; y < height_; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            std::uint8_t *out = &opaque_[std::size_t(y) * std::size_t(width_)];
            for (int x = 0; x < width_; ++x)
                out[x] = alpha ? qAlpha(line[x]) >= options.alphaThreshold : (line[x] | 0xff000000u) != (key | 0xff000000u);
        }
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && opaque_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
private:
    int width_, height_;
    std::vector<std::uint8_t> opaque_;
};

// Regions of opaque pixels joined side by side, labelled 1, 2, ... by a flood fill.
struct Regions {
    std::vector<std::int32_t> label;
    std::vector<std::size_t> size;  // by label - 1
    std::vector<std::pair<int, int>> first; // each region's first pixel in reading order
};

Regions findRegions(const Mask &mask)
{
    const int w = mask.width(), h = mask.height();
    Regions regions;
    regions.label.assign(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask.at(x, y) || regions.label[std::size_t(y) * std::size_t(w) + std::size_t(x)])
                continue;
            const std::int32_t id = std::int32_t(regions.size.size()) + 1;
            regions.size.push_back(0);
            regions.first.push_back({x, y});
            stack.push_back({x, y});
            regions.label[std::size_t(y) * std::size_t(w) + std::size_t(x)] = id;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++regions.size.back();
                const int nx[4] = {px + 1, px - 1, px, px}, ny[4] = {py, py, py + 1, py - 1};
                for (int k = 0; k < 4; ++k) {
                    if (!mask.at(nx[k], ny[k]))
                        continue;
                    std::int32_t &l = regions.label[std::size_t(ny[k]) * std::size_t(w) + std::size_t(nx[k])];
                    if (!l) {
                        l = id;
                        stack.push_back({nx[k], ny[k]});
                    }
                }
            }
        }
    return regions;
}

// The outer edge of one region, walked along pixel edges with the region on the right (on the
// picture, Y downwards): clockwise, a vertex at every turn. Where two of the region's pixels
// meet only at a corner, the walk turns towards the region, so it goes round a pocket of
// background that opens only at a corner and never meets itself.
std::vector<Vertex> outerEdge(const Regions &regions, int width, int height, std::int32_t id)
{
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               regions.label[std::size_t(y) * std::size_t(width) + std::size_t(x)] == id;
    };
    // East, south, west, north; a right turn is the next one.
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    const auto [sx, sy] = regions.first[std::size_t(id) - 1];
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

} // namespace

std::vector<std::vector<Vertex>> traceOutlines(const QImage &picture, const TraceOptions &options)
{
    const Mask mask(picture, options);
    const Regions regions = findRegions(mask);
    std::vector<std::int32_t> order(regions.size.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return regions.size[std::size_t(a) - 1] > regions.size[std::size_t(b) - 1];
    });
    std::vector<std::vector<Vertex>> outlines;
    for (const std::int32_t id : order) {
        const std::vector<Vertex> edge = outerEdge(regions, mask.width(), mask.height(), id);
        double tolerance = options.tolerance;
        std::vector<Vertex> outline = simplifyOutline(edge, tolerance);
        while (outline.size() > std::max<std::size_t>(options.maxVertices, 4)) {
            tolerance = std::max(0.5, tolerance * 1.5);
            outline = simplifyOutline(edge, tolerance);
        }
        avoidTheOrigin(outline);
        // A region a few pixels across can simplify to nothing: then its edge as it is.
        if (!quorvane::is_simple(outline)) {
            outline = edge;
            avoidTheOrigin(outline);
        }
        outlines.push_back(std::move(outline));
    }
    return outlines;
}
