// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Undoes a PNG row's filter in place, for 3, 4, 6 or 8 bytes a pixel. `previous` is the row
// above, already unfiltered (zeros for the first row). Both rows hold at least 8 bytes beyond
// `bytes`, so that a pixel can be fetched as a whole word. Returns false for an unknown filter.
bool unfilterRow(int filter, uchar *row, const uchar *previous, qsizetype bytes, int pixelBytes);

// Undoes the Paeth filter of `count` (1 to 4) consecutive rows, each the row above the next,
// `previous` the row above the first: the same as unfilterRow on each in turn, but with the
// rows' work interleaved, which takes the time of little more than one of them.
inline constexpr int PaethRowsAtOnce = 4;
void unfilterPaethRows(uchar *const *rows, int count, const uchar *previous, qsizetype bytes, int pixelBytes);
