// SPDX-License-Identifier: MIT
#pragma once

#include "files/PictureBudget.h"

class QFile;

// Walks a GIF file's blocks up to the end of its first picture, the one that is shown. The
// picture is the logical screen (or, when that claims no size, the first picture's extent),
// which the decoder fills with the background before it draws the first picture on it; beside
// it the decoder keeps a copy of the first picture's area when the file asks for it to be
// restored afterwards. Throws ToolkitError (invalid picture) when the file ends before the
// first picture's data does.
LoadNeeds readGifHeader(QFile &file);
