// SPDX-License-Identifier: MIT
#pragma once

#include "files/PictureBudget.h"

class QFile;

// Walks a JPEG file's markers, its scans included, from the start of the file: the picture's
// size, and the coefficient buffers that the decoder holds for the whole picture when the file
// is progressive or has a scan without every component. Throws ToolkitError (invalid picture)
// when the file has no frame header, ends before its end-of-image marker, or its scans do not
// give every bit of every coefficient of every component exactly once and in order (the
// decoder would make up the pixels that are missing), or has more scans than any encoder writes.
LoadNeeds readJpegHeader(QFile &file);
