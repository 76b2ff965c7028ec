// SPDX-License-Identifier: MIT
#include "raster/Composite.h"

#include <algorithm>
#include <cstdint>

void compositeInk(const QImage &picture, QRgb background, const InkTiles &ink, QSize inkSize,
                  const QRgb inks[3], const QRect &area, uchar *target, qsizetype stride)
{
    Q_ASSERT(picture.isNull() || picture.format() == QImage::Format_RGB32);
    constexpr int T = InkTiles::Size;
    background |= 0xff000000u;
    // For each ink value: what of the picture's pixel stays, and what the ink adds.
    static constexpr uint32_t keep[3] = {0xffffffffu, 0, 0};
    const uint32_t add[3] = {0, inks[1], inks[2]};
    const int from = area.left(), to = area.right() + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *out = reinterpret_cast<uint32_t *>(target + (y - area.top()) * stride);
        const int pictureEnd = y < picture.height() ? std::clamp(picture.width(), from, to) : from;
        if (pictureEnd > from) {
            // The target may be a premultiplied backing store: its alpha must be opaque too.
            const auto *in = reinterpret_cast<const uint32_t *>(picture.constScanLine(y)) + from;
            for (int i = 0; i < pictureEnd - from; ++i)
                out[i] = in[i] | 0xff000000u;
        }
        std::fill(out + (pictureEnd - from), out + (to - from), background);
        if (y >= inkSize.height())
            continue;
        const int inkEnd = std::min(to, inkSize.width());
        const int rowStart = (y >> InkTiles::Shift) * ink.wide;
        const int rowInTile = (y & (T - 1)) * T;
        for (int column = from >> InkTiles::Shift; column <= (inkEnd - 1) >> InkTiles::Shift; ++column) {
            const uint8_t *tile = ink.inkOrNull(rowStart + column);
            if (!tile)
                continue;
            const uint8_t *row = tile + rowInTile;
            const int start = column * T;
            const int end = std::min(inkEnd, start + T);
            for (int x = std::max(from, start); x < end;) {
                if ((x & 7) == 0 && x + 8 <= end) {
                    // Most of a row is blank: skip it 8 pixels at a time. Where it is not, each
                    // pixel keeps the picture or takes its ink without a branch: random edges
                    // ink a pixel here and there, which a branch would guess wrong.
                    if (inkWord(row + (x - start)) != 0) {
                        uint32_t *at = out + (x - from);
                        const uint8_t *values = row + (x - start);
                        for (int i = 0; i < 8; ++i)
                            at[i] = (at[i] & keep[values[i]]) | add[values[i]];
                    }
                    x += 8;
                    continue;
                }
                if (const uint8_t value = row[x - start])
                    out[x - from] = inks[value];
                ++x;
            }
        }
    }
}

namespace {

// Qt's BYTE_MUL: each channel of x times a / 255, rounded as Qt's painter rounds it.
uint32_t byteMultiply(uint32_t x, uint32_t a)
{
    uint64_t t = ((uint64_t(x) | (uint64_t(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return uint32_t(t) | uint32_t(t >> 24);
}

// The background under a premultiplied row in place, as Qt's painter lays a colour under it
// (CompositionMode_DestinationOver): each pixel plus the colour times what the pixel leaves
// uncovered. Most of a sprite is opaque or clear, eight pixels at a time: opaque ones are not
// written, clear ones take the colour.
void layUnder(uint32_t *row, int width, uint32_t colour)
{
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        uint32_t opaque = 0xff000000u;
        uint32_t any = 0;
        for (int i = 0; i < 8; ++i) {
            opaque &= row[x + i];
            any |= row[x + i];
        }
        if (opaque == 0xff000000u)
            continue;
        if (any == 0) {
            std::fill(row + x, row + x + 8, colour);
            continue;
        }
        for (int i = 0; i < 8; ++i)
            row[x + i] += byteMultiply(colour, ~row[x + i] >> 24);
    }
    for (; x < width; ++x)
        row[x] += byteMultiply(colour, ~row[x] >> 24);
}

} // namespace

QImage opaquePicture(QImage picture, QRgb background)
{
    picture.setDevicePixelRatio(1.0);
    if (picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
        // Ours rather than Qt's painter: the same pixels, without writing the opaque ones, a
        // quarter of the time or less.
        for (int y = 0; y < picture.height(); ++y)
            layUnder(reinterpret_cast<uint32_t *>(picture.scanLine(y)), picture.width(), background | 0xff000000u);
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    } else {
        picture.convertTo(QImage::Format_RGB32);
    }
    return picture;
}
