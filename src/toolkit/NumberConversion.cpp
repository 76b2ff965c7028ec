// SPDX-License-Identifier: MIT
#include "toolkit/NumberConversion.h"

#include <cmath>
#include <limits>

// NaN gives 0 and values out of range stop at the nearest limit: 2.5 gives 2, 3.5 gives 4, 40000
// gives 32767.
int16_t roundToInt16(float value)
{
    if (std::isnan(value))
        return 0;
    // The default rounding mode of nearbyint is to nearest, ties to even.
    const float nearest = std::nearbyint(value);
    // The limits are tested before the cast, because converting a float that does not fit is
    // undefined behaviour.
    if (nearest <= float(std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    if (nearest >= float(std::numeric_limits<int16_t>::max()))
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(nearest);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Reading stops at the first character that does not fit, and text without digits counts as 0:
// "12abc" gives 12.
qint64 lenientFloor(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    qint64 whole = 0;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tested before multiplying, so that the product cannot overflow.
        whole = whole > (LenientNumberLimit - digit) / 10 ? LenientNumberLimit : whole * 10 + digit;
    }

    bool fractionIsZero = true;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && isAsciiDigit(text[i]); ++i)
            fractionIsZero = fractionIsZero && text[i] == u'0';
    }

    if (!negative)
        return whole;
    // Rounds towards minus infinity: "-2.5" gives -3, "-2.0" gives -2 and "-.5" gives -1.
    return fractionIsZero ? -whole : -std::min(LenientNumberLimit, whole + 1);
}
