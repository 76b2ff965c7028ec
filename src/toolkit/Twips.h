// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

#include <cmath>

// Window layout is given in twips (1/1440 inch); at 96 dots per inch a pixel is 15 twips.
inline constexpr int TwipsPerPixel = 15;

inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

inline constexpr double pixelsToTwips(int pixels)
{
    return double(pixels) * TwipsPerPixel;
}

inline QRect twipsToPixels(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}
