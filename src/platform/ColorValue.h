#pragma once

#include <QColor>

#include <cstdint>

// A drawing colour as a plain value: red in the low byte, then green, then blue, no alpha.
// So 0 is black, as callers of the drawing operations expect.
using ColorValue = uint32_t;

constexpr ColorValue RGB(int red, int green, int blue)
{
    return ColorValue(red & 0xff) | ColorValue(green & 0xff) << 8 | ColorValue(blue & 0xff) << 16;
}

constexpr QRgb toQRgb(ColorValue color)
{
    return qRgb(int(color & 0xff), int(color >> 8 & 0xff), int(color >> 16 & 0xff));
}
