// SPDX-License-Identifier: MIT
#pragma once

#include "raster/ZoomLevel.h"

// The steps of zooming, smallest first: 1/16 up to 32 times, the fractions and multiples
// that image viewers step through.
namespace ZoomLevels {

inline constexpr ZoomLevel Steps[] = {{1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1},
                                      {3, 1},  {4, 1},  {6, 1}, {8, 1}, {12, 1}, {16, 1}, {24, 1}, {32, 1}};
inline constexpr ZoomLevel OneToOne{1, 1};

// The largest step no larger than 1:1 at which a picture of width x height fits in the room,
// or the smallest step where none does.
ZoomLevel fitting(int width, int height, int roomWidth, int roomHeight);
// The next step up from level, up to the largest.
ZoomLevel larger(ZoomLevel level);
// The next step down from level, but none below the lowest (the fitting step); never a
// larger one.
ZoomLevel smaller(ZoomLevel level, ZoomLevel lowest);

} // namespace ZoomLevels
