// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

#include <cstdint>

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4), clamped into -32768..32767.
int16_t roundToInt16(float value);

// Reads the number at the start of a text the way the vertex selector does, and returns its
// floor. It never fails:
//  - blanks (spaces, tabs) before the number are skipped;
//  - then an optional sign, decimal digits 0-9, and an optional fraction after a period;
//    a period with no digit before it still starts a fraction (".5" is 0.5);
//  - the number ends at the first character that cannot continue it: a blank inside it, an
//    exponent letter, a radix prefix ("0x10" is 0) or a non-ASCII digit ends it;
//  - a text with no digits in that position, such as one starting with a letter, is 0.
// The floor is exact however many digits there are ("2.99999999999999999999" is 2,
// "-0.5" is -1); magnitudes beyond LenientNumberLimit saturate at that value.
qint64 lenientFloor(QStringView text);

inline constexpr qint64 LenientNumberLimit = 1'000'000'000'000'000'000;
