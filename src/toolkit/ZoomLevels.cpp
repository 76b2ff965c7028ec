// SPDX-License-Identifier: MIT
#include "toolkit/ZoomLevels.h"

#include <algorithm>
#include <iterator>

namespace ZoomLevels {
namespace {

constexpr int StepCount = int(std::size(Steps));

// Where the level lies among the steps: its own index, or that of the next step above it.
int indexOf(ZoomLevel level)
{
    for (int i = 0; i < StepCount; ++i)
        if (Steps[i].scale() >= level.scale())
            return i;
    return StepCount - 1;
}

} // namespace

ZoomLevel fitting(int width, int height, int roomWidth, int roomHeight)
{
    for (int i = indexOf(OneToOne); i > 0; --i)
        if (Steps[i].onScreen(width) <= roomWidth && Steps[i].onScreen(height) <= roomHeight)
            return Steps[i];
    return Steps[0];
}

ZoomLevel larger(ZoomLevel level)
{
    const int i = indexOf(level);
    return Steps[Steps[i] == level ? std::min(i + 1, StepCount - 1) : i];
}

ZoomLevel smaller(ZoomLevel level, ZoomLevel lowest)
{
    // Never up: a level already below the lowest (the window has grown since) stays.
    const int i = indexOf(level);
    return Steps[std::max(i - 1, std::min(i, indexOf(lowest)))];
}

} // namespace ZoomLevels
