// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// One corner of the collision outline, in pixels of the image.
struct Vertex {
    int16_t X = 0;
    int16_t Y = 0;

    bool operator==(const Vertex &) const = default;
};

// A vertex has no "placed" flag: one still at the image's top-left pixel counts as not placed.
constexpr bool isUnset(const Vertex &v)
{
    return v.X == 0 && v.Y == 0;
}
