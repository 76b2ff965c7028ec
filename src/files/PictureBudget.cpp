// SPDX-License-Identifier: MIT
#include "files/PictureBudget.h"

#include "platform/ToolkitError.h"

// Throws at the first limit broken: an empty size, then the picture alone, then the whole load.
void requireWithinBudget(QSize size, qint64 besides)
{
    if (size.width() <= 0 || size.height() <= 0)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "no size in the header");
    if (size.width() > PictureSideLimit || size.height() > PictureSideLimit
        || pictureBytes(size) > PictureByteLimit)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "too large");
    // A picture of the full 1 GiB leaves besides at most 256 - 16 = 240 MiB.
    if (besides < 0 || pictureBytes(size) + DecoderAllowance + besides > LoadByteLimit)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "its decoder would need too much memory");
}
