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
template <int PixelBytes>
void unfilterPaeth(uchar *row, const uchar *previous, qsizetype bytes)
{
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = _mm_setzero_si128();
    for (qsizetype i = 0; i < bytes; i += PixelBytes) {
        const __m128i up = loadPixel<PixelBytes>(previous + i);
        const __m128i towardsLeft = _mm_sub_epi16(up, upperLeft); // p - left
        const __m128i towardsUp = _mm_sub_epi16(left, upperLeft); // p - up
        const __m128i distanceLeft = absolute(towardsLeft);
        const __m128i distanceUp = absolute(towardsUp);
        const __m128i distanceUpperLeft = absolute(_mm_add_epi16(towardsLeft, towardsUp));
        const __m128i smallest = _mm_min_epi16(distanceUpperLeft, _mm_min_epi16(distanceLeft, distanceUp));
        // Ties go to left, then up, then upper left.
        const __m128i predicted = choose(_mm_cmpeq_epi16(smallest, distanceLeft), left,
                                         choose(_mm_cmpeq_epi16(smallest, distanceUp), up, upperLeft));
        const __m128i pixel = _mm_and_si128(_mm_add_epi16(loadPixel<PixelBytes>(row + i), predicted), _mm_set1_epi16(0xff));
        const qint64 bytes8 = _mm_cvtsi128_si64(_mm_packus_epi16(pixel, pixel));
        std::memcpy(row + i, &bytes8, PixelBytes); // a constant size: stores, not a call
        left = pixel;
        upperLeft = up;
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
