// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// How many screen pixels a picture pixel takes: `in` of them across when zoomed in, one for
// every `out` of them when zoomed out; one of the two is always 1.
struct ZoomLevel {
    int in = 1;
    int out = 1;

    bool isOneToOne() const { return in == 1 && out == 1; }
    double scale() const { return double(in) / out; }
    friend bool operator==(ZoomLevel, ZoomLevel) = default;

    // The canvas's length on the screen for a length in picture pixels; a part pixel counts.
    int64_t onScreen(int64_t length) const { return length * in / out + (length * in % out != 0); }
    // The screen pixel that shows a picture pixel's centre, where its vertex is drawn: the middle
    // of the zoomed pixel's square, or the screen pixel a run of picture pixels shares.
    int64_t centreOnScreen(int64_t pixel) const
    {
        return floorDiv(pixel * in + in / 2, out);
    }
    // The picture pixel under the screen pixel that holds the position (zoomed out, the one
    // under that screen pixel's centre).
    int64_t pictureAt(double screen) const;

private:
    static int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
};
