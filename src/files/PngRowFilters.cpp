// SPDX-License-Identifier: MIT
#include "files/PngRowFilters.h"

#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

void unfilterSub(uchar *row, qsizetype bytes, int pixelBytes)
{
    for (qsizetype i = pixelBytes; i < bytes; ++i)
        row[i] = uchar(row[i] + row[i - pixelBytes]);
}

void unfilterUp(uchar *row, const uchar *previous, qsizetype bytes)
{
    for (qsizetype i = 0; i < bytes; ++i)
        row[i] = uchar(row[i] + previous[i]);
}

void unfilterAverage(uchar *row, const uchar *previous, qsizetype bytes, int pixelBytes)
{
    for (qsizetype i = 0; i < pixelBytes; ++i)
        row[i] = uchar(row[i] + (previous[i] >> 1));
    for (qsizetype i = pixelBytes; i < bytes; ++i)
        row[i] = uchar(row[i] + ((row[i - pixelBytes] + previous[i]) >> 1));
}

#ifdef __SSE2__
// A pixel's bytes in 16-bit lanes: 4 bytes for pixels of up to 4, else 8.
template <int PixelBytes>
__m128i loadPixel(const uchar *at)
{
    if constexpr (PixelBytes <= 4) {
        int word;
        std::memcpy(&word, at, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), _mm_setzero_si128());
    } else {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(at)), _mm_setzero_si128());
    }
}

__m128i absolute(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

__m128i choose(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The Paeth predictor on every channel of a pixel at once, in 16-bit lanes: every row of a
// picture saved with adaptive filtering is mostly Paeth, and byte by byte it was most of a load.
inline __m128i paethPixel(__m128i raw, __m128i left, __m128i up, __m128i upperLeft)
{
    const __m128i towardsLeft = _mm_sub_epi16(up, upperLeft); // p - left
    const __m128i towardsUp = _mm_sub_epi16(left, upperLeft); // p - up
    const __m128i distanceLeft = absolute(towardsLeft);
    const __m128i distanceUp = absolute(towardsUp);
    const __m128i distanceUpperLeft = absolute(_mm_add_epi16(towardsLeft, towardsUp));
    const __m128i smallest = _mm_min_epi16(distanceUpperLeft, _mm_min_epi16(distanceLeft, distanceUp));
    // Ties go to left, then up, then upper left.
    const __m128i predicted = choose(_mm_cmpeq_epi16(smallest, distanceLeft), left,
                                     choose(_mm_cmpeq_epi16(smallest, distanceUp), up, upperLeft));
    return _mm_and_si128(_mm_add_epi16(raw, predicted), _mm_set1_epi16(0xff));
}

template <int PixelBytes>
void storePixel(uchar *at, __m128i pixel)
{
    const qint64 bytes8 = _mm_cvtsi128_si64(_mm_packus_epi16(pixel, pixel));
    std::memcpy(at, &bytes8, PixelBytes); // a constant size: stores, not a call
}

template <int PixelBytes>
void unfilterPaeth(uchar *row, const uchar *previous, qsizetype bytes)
{
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = _mm_setzero_si128();
    for (qsizetype i = 0; i < bytes; i += PixelBytes) {
        const __m128i up = loadPixel<PixelBytes>(previous + i);
        left = paethPixel(loadPixel<PixelBytes>(row + i), left, up, upperLeft);
        storePixel<PixelBytes>(row + i, left);
        upperLeft = up;
    }
}

// Rows one under another, each worked a pixel behind the row above it: a pixel waits for the
// one on its left, and so row by row the predictor's steps wait on each other; along the
// diagonal the rows' steps are independent, and the processor runs them side by side. A row's
// pixel above is the one its upper row finished in the step before, still in a register.
template <int PixelBytes, int Rows>
void unfilterPaethRows(uchar *const *rows, const uchar *previous, qsizetype bytes)
{
    const qsizetype pixels = bytes / PixelBytes;
    __m128i left[Rows], upperLeft[Rows];
    for (int r = 0; r < Rows; ++r)
        left[r] = upperLeft[r] = _mm_setzero_si128();
    for (qsizetype step = 0; step < pixels + Rows - 1; ++step) {
        // From the lowest row up, so that a row reads its upper row's pixel of the step before.
        for (int r = Rows - 1; r >= 0; --r) {
            const qsizetype x = step - r;
            if (x < 0 || x >= pixels)
                continue;
            const __m128i up = r == 0 ? loadPixel<PixelBytes>(previous + x * PixelBytes) : left[r - 1];
            left[r] = paethPixel(loadPixel<PixelBytes>(rows[r] + x * PixelBytes), left[r], up, upperLeft[r]);
            storePixel<PixelBytes>(rows[r] + x * PixelBytes, left[r]);
            upperLeft[r] = up;
        }
    }
}

template <int PixelBytes>
void unfilterPaethRows(uchar *const *rows, int count, const uchar *previous, qsizetype bytes)
{
    switch (count) {
    case 1: unfilterPaeth<PixelBytes>(rows[0], previous, bytes); break;
    case 2: unfilterPaethRows<PixelBytes, 2>(rows, previous, bytes); break;
    case 3: unfilterPaethRows<PixelBytes, 3>(rows, previous, bytes); break;
    default: unfilterPaethRows<PixelBytes, 4>(rows, previous, bytes); break;
    }
}
#else
template <int PixelBytes>
void unfilterPaeth(uchar *row, const uchar *previous, qsizetype bytes)
{
    constexpr int pixelBytes = PixelBytes;
    for (qsizetype i = 0; i < bytes; ++i) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int up = previous[i];
        const int upperLeft = i >= pixelBytes ? previous[i - pixelBytes] : 0;
        const int distanceLeft = std::abs(up - upperLeft);
        const int distanceUp = std::abs(left - upperLeft);
        const int distanceUpperLeft = std::abs(left + up - 2 * upperLeft);
        const int predicted = distanceLeft <= distanceUp && distanceLeft <= distanceUpperLeft ? left
                              : distanceUp <= distanceUpperLeft                              ? up
                                                                                             : upperLeft;
        row[i] = uchar(row[i] + predicted);
    }
}

template <int PixelBytes>
void unfilterPaethRows(uchar *const *rows, int count, const uchar *previous, qsizetype bytes)
{
    for (int r = 0; r < count; ++r)
        unfilterPaeth<PixelBytes>(rows[r], r == 0 ? previous : rows[r - 1], bytes);
}
#endif

} // namespace

bool unfilterRow(int filter, uchar *row, const uchar *previous, qsizetype bytes, int pixelBytes)
{
    switch (filter) {
    case 0: return true;
    case 1: unfilterSub(row, bytes, pixelBytes); return true;
    case 2: unfilterUp(row, previous, bytes); return true;
    case 3: unfilterAverage(row, previous, bytes, pixelBytes); return true;
    case 4:
        switch (pixelBytes) {
        case 3: unfilterPaeth<3>(row, previous, bytes); return true;
        case 4: unfilterPaeth<4>(row, previous, bytes); return true;
        case 6: unfilterPaeth<6>(row, previous, bytes); return true;
        default: unfilterPaeth<8>(row, previous, bytes); return true;
        }
    default: return false;
    }
}

void unfilterPaethRows(uchar *const *rows, int count, const uchar *previous, qsizetype bytes, int pixelBytes)
{
    switch (pixelBytes) {
    case 3: unfilterPaethRows<3>(rows, count, previous, bytes); break;
    case 4: unfilterPaethRows<4>(rows, count, previous, bytes); break;
    case 6: unfilterPaethRows<6>(rows, count, previous, bytes); break;
    default: unfilterPaethRows<8>(rows, count, previous, bytes); break;
    }
}
