// SPDX-License-Identifier: MIT
#include "raster/ZoomLevel.h"

#include <algorithm>
#include <cmath>

int64_t ZoomLevel::pictureAt(double screen) const
{
    // Clamped because converting a double beyond int64_t's range is undefined.
    const double pixel = std::floor(std::clamp(screen, -1e12, 1e12));
    if (out > 1)
        return int64_t(pixel) * out + out / 2;
    // Floored, not truncated: at in = 4, screen pixel -1 gives -1.
    return int64_t(std::floor(pixel / in));
}
