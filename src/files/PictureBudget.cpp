// SPDX-License-Identifier: MIT
#include "files/PictureBudget.h"

#include "platform/ToolkitError.h"

#include <cmath>
#include <string>

namespace {

// Refuses a picture from its header's size before memory is spent on it. The checks run from the
// plainest to the most inclusive: a valid size, each side, the picture's bytes, then the whole
// load with its decoder.
std::string mebibytes(qint64 bytes)
{
    // Adding half a MiB rounds to the nearest: 1.5 MiB prints as 2 MiB.
    return std::to_string((bytes + (qint64(1) << 19)) >> 20) + " MiB";
}

// The side of the largest square picture within the byte limit.
qint64 squareSide()
{
    // 2^30 / 4 is 2^28 pixels, so the side is 16384.
    return qint64(std::sqrt(double(PictureByteLimit / 4)));
}

} // namespace

// Each refusal says the limit it met, so that whoever reads it knows what would fit.
void requireWithinBudget(QSize size, qint64 besides)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "no size in the header");
    const std::string pixels = std::to_string(size.width()) + " x " + std::to_string(size.height()) + " pixels";
    if (size.width() > PictureSideLimit || size.height() > PictureSideLimit)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture,
                           "too large: " + pixels + ", beyond the limit of " + std::to_string(PictureSideLimit) + " on a side");
    // Both sides can pass while the area does not: 32767 x 32767 takes almost 4 GiB.
    if (pictureBytes(size) > PictureByteLimit)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture,
                           "too large: " + pixels + " take " + mebibytes(pictureBytes(size)) + " at 4 bytes a pixel, beyond the limit of "
                               + mebibytes(PictureByteLimit) + " (a square of "
                               + std::to_string(squareSide()) + " x " + std::to_string(squareSide()) + ")");
    // A negative count would lower the sum, so it is refused. A picture of the full 1 GiB leaves
    // 256 - 16 = 240 MiB for besides.
    if (besides < 0 || pictureBytes(size) + DecoderAllowance + besides > LoadByteLimit)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture,
                           "its decoder would need too much memory: more than the " + mebibytes(LoadByteLimit) + " a load may take");
}
