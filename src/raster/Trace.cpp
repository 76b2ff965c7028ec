// SPDX-License-Identifier: MIT
#include "raster/Trace.h"

#include "raster/Simplify.h"

#include <quorvane/collision_geometry.hpp>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using quorvane::Vertex;

OpaqueMask::OpaqueMask(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), wordsPerRow_((std::size_t(width_) + 63) / 64),
      bits_(wordsPerRow_ * std::size_t(height_), 0)
{
}

namespace {

// Bit i of a word for pixel i of 64 whose alpha is at least the threshold. Alpha is a pixel's
// top byte, so one comparison of the whole pixel tells it.
std::uint64_t opaqueBits(const QRgb *pixels, int count, std::uint64_t least)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= std::uint64_t(pixels[i] >= least) << i;
    return bits;
}

// One row of the mask from a row of pixels with alpha, 64 pixels to a word: the pixels of a
// sprite are most of a trace's reads, four of them at a time in SSE2 lanes.
void opaqueWords(const QRgb *line, int width, int threshold, std::uint64_t *words)
{
    const std::uint64_t least = std::uint64_t(std::clamp(threshold, 0, 256)) << 24;
    int x = 0;
#ifdef __SSE2__
    if (threshold > 0 && threshold <= 255) {
        // Signed lanes: the pixels and the bound moved down by half the range compare as unsigned.
        const __m128i half = _mm_set1_epi32(INT32_MIN);
        const __m128i above = _mm_set1_epi32(std::int32_t(std::uint32_t(least - 1) ^ 0x80000000u));
        for (; x + 64 <= width; x += 64) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 64; i += 4) {
                const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x + i));
                const __m128i opaque = _mm_cmpgt_epi32(_mm_xor_si128(pixels, half), above);
                bits |= std::uint64_t(_mm_movemask_ps(_mm_castsi128_ps(opaque))) << i;
            }
            words[x >> 6] = bits;
        }
    }
#endif
    for (; x < width; x += 64)
        words[x >> 6] = opaqueBits(line + x, std::min(64, width - x), least);
}

} // namespace

OpaqueMask opaqueMask(const QImage &picture, const TraceOptions &options)
{
    const QImage::Format format = picture.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return opaqueMask(picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32), options);
    OpaqueMask mask(picture.width(), picture.height());
    const int w = mask.width(), h = mask.height();
    // Premultiplying leaves alpha as it was, so the loader's pictures are read as they are.
    if (picture.hasAlphaChannel()) {
        for (int y = 0; y < h; ++y)
            opaqueWords(reinterpret_cast<const QRgb *>(picture.constScanLine(y)), w, options.alphaThreshold, mask.row(y));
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

std::uint64_t bitsUpTo(int bit) // bits 0 to `bit`, both included
{
    return ((std::uint64_t(1) << bit) << 1) - 1;
}

// Fills the region of pixels joined side by side that holds (x, y), a row's run at a time and
// 64 pixels at a time: pick(y, k) is word k of row y's pixels that belong, and take(y, k, bits)
// takes those bits of them, which pick then leaves out. The number of pixels taken.
template <typename Pick, typename Take>
std::size_t fill(int x, int y, int height, std::size_t words, const Pick &pick, const Take &take)
{
    std::size_t taken = 0;
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        const std::size_t at = std::size_t(sx) >> 6;
        const std::uint64_t here = pick(sy, at);
        const int bit = sx & 63;
        if (!(here >> bit & 1))
            continue;
        // The run's ends: the nearest pixel on either side that does not belong. Pixels beyond
        // the width never do.
        int left = 0, right = int(words * 64) - 1;
        if (const std::uint64_t gaps = ~here & (bitsUpTo(bit) >> 1))
            left = int(at * 64) + 64 - std::countl_zero(gaps);
        else
            for (std::size_t k = at; k-- > 0;)
                if (const std::uint64_t gaps = ~pick(sy, k)) {
                    left = int(k * 64) + 64 - std::countl_zero(gaps);
                    break;
                }
        if (const std::uint64_t gaps = ~here & ~bitsUpTo(bit))
            right = int(at * 64) + std::countr_zero(gaps) - 1;
        else
            for (std::size_t k = at + 1; k < words; ++k)
                if (const std::uint64_t gaps = ~pick(sy, k)) {
                    right = int(k * 64) + std::countr_zero(gaps) - 1;
                    break;
                }
        const std::size_t first = std::size_t(left) >> 6, last = std::size_t(right) >> 6;
        // Word k's share of the run.
        const auto span = [&](std::size_t k) {
            std::uint64_t bits = ~std::uint64_t(0);
            if (k == first)
                bits &= ~(bitsUpTo(left & 63) >> 1);
            if (k == last)
                bits &= bitsUpTo(right & 63);
            return bits;
        };
        for (std::size_t k = first; k <= last; ++k)
            take(sy, k, span(k));
        taken += std::size_t(right - left + 1);
        // One seed for each run of the rows above and below that touches this one.
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            std::uint64_t before = 0; // the top bit of the previous word's share
            for (std::size_t k = first; k <= last; ++k) {
                const std::uint64_t touching = pick(ny, k) & span(k);
                for (std::uint64_t starts = touching & ~(touching << 1 | before); starts; starts &= starts - 1)
                    seeds.push_back({int(k * 64) + std::countr_zero(starts), ny});
                before = touching >> 63;
            }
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
    // The fewest vertices along the pixel edges first; where they cross or pass the limit, the
    // splitting below, which only keeps turns of the edge.
    std::vector<Vertex> fewest = simplifyGridOutline(edge, options.tolerance);
    avoidTheOrigin(fewest);
    if (fewest.size() >= 3 && fewest.size() <= limit && quorvane::is_simple(fewest))
        return fewest;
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
    const std::size_t words = mask.wordsPerRow();
    const auto unvisited = [&](int y, std::size_t k) { return mask.row(y)[k] & ~visited.row(y)[k]; };
    const auto visit = [&](int y, std::size_t k, std::uint64_t bits) { visited.row(y)[k] |= bits; };
    const auto current = [&](int y, std::size_t k) { return mask.row(y)[k] & visited.row(y)[k]; };
    const auto leave = [&](int y, std::size_t k, std::uint64_t bits) { mask.row(y)[k] &= ~bits; };
    const auto inside = [&](int x, int y) { return mask.at(x, y) && visited.at(x, y); };
    for (int y = 0; y < h; ++y)
        for (std::size_t k = 0; k < words; ++k)
            while (const std::uint64_t left = mask.row(y)[k] & ~visited.row(y)[k]) {
                const int x = int(k * 64) + std::countr_zero(left);
                const std::size_t size = fill(x, y, h, words, unvisited, visit);
                regions.push_back({size, simplified(outerEdge(x, y, inside), options)});
                fill(x, y, h, words, current, leave);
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
