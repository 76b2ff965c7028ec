// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_reader.hpp>

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

struct TraceOptions {
    // A pixel whose alpha is at least this is opaque (pictures with alpha).
    int alphaThreshold = 128;
    // Pictures without alpha: the background's colour, which every other colour stands out
    // from; unset: the top-left pixel's colour.
    std::optional<QRgb> background;
    // How far a colour may be from the background's and still be background: the largest
    // difference of one channel, 0 to 255. The default takes in what JPEG's compression does
    // to a flat colour, and still tells apart colours that differ by a fifth of the range.
    int colourTolerance = 48;
    // How far, in pixels, the outline may stray from the traced pixel edges.
    double tolerance = 1.0;
    // The tolerance grows until the outline has no more vertices than this.
    std::size_t maxVertices = quorvane::max_vertices;
};

// Which of a picture's pixels are opaque, one bit each: all that a trace needs of the picture,
// a 32nd of its size, so that the picture can go before the trace begins.
class OpaqueMask
{
public:
    OpaqueMask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && (word(x, y) >> (x & 63) & 1);
    }
    void set(int x, int y) { word(x, y) |= std::uint64_t(1) << (x & 63); }
    void clear(int x, int y) { word(x, y) &= ~(std::uint64_t(1) << (x & 63)); }
    // Row y, 64 pixels to a word, the first pixel in the lowest bit.
    const std::uint64_t *row(int y) const { return &bits_[std::size_t(y) * wordsPerRow_]; }
    std::uint64_t *row(int y) { return &bits_[std::size_t(y) * wordsPerRow_]; }
    std::size_t wordsPerRow() const { return wordsPerRow_; }

    // Pictures without alpha: how many pixels of the border there are, and how many of them
    // are not the background's colour. When that is any, the border is not one colour and the
    // background may not be what was taken for it.
    std::size_t borderPixels = 0;
    std::size_t borderNotBackground = 0;
    QRgb background = 0;

private:
    std::uint64_t &word(int x, int y) { return bits_[std::size_t(y) * wordsPerRow_ + std::size_t(x >> 6)]; }
    const std::uint64_t &word(int x, int y) const { return bits_[std::size_t(y) * wordsPerRow_ + std::size_t(x >> 6)]; }

    int width_, height_;
    std::size_t wordsPerRow_;
    std::vector<std::uint64_t> bits_;
};

OpaqueMask opaqueMask(const QImage &picture, const TraceOptions &options);

// The outlines of the mask's opaque regions, largest region first. Each follows the outer edge
// of a region of pixels joined side by side (holes are left out), at the corners of the pixel
// grid, then simplified within the tolerance. Every outline is a simple polygon, clockwise on
// the picture, with at most maxVertices vertices and none at (0, 0), which a collision file
// takes for a vertex never placed (that corner is cut by half a pixel). Empty when nothing is
// opaque. The mask is used up: the trace keeps only a second mask of the same size beside it.
std::vector<std::vector<quorvane::Vertex>> traceOutlines(OpaqueMask mask, const TraceOptions &options);
std::vector<std::vector<quorvane::Vertex>> traceOutlines(const QImage &picture, const TraceOptions &options);
