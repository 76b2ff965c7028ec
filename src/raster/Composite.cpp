// SPDX-License-Identifier: MIT
#include "raster/Composite.h"

#include <QPainter>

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

QImage opaquePicture(QImage picture, QRgb background)
{
    picture.setDevicePixelRatio(1.0);
    if (picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
        QPainter under(&picture);
        under.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        under.fillRect(picture.rect(), QColor::fromRgb(background));
        under.end();
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    } else {
        picture.convertTo(QImage::Format_RGB32);
    }
    return picture;
}
