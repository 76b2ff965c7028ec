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

// readGifHeader in two steps, for a walk over the codes beside the decoder.
struct GifCodes {
    qint64 at = 0; // of the first picture's first block of codes
    int minimumSize = 0;
    qint64 pixels = 0; // that the first picture holds
    int colours = 0; // in its palette
    bool coloured = true; // whether every pixel of the screen has a colour to show
};
struct GifHeader {
    LoadNeeds needs;
    GifCodes codes;
};
// Up to the first picture's codes; throws as readGifHeader does.
GifHeader readGifFrame(QFile &file);
// The first picture's codes, walked as the decoder follows them; throws as readGifHeader does.
void checkGifCodes(QFile &file, const GifCodes &codes);
