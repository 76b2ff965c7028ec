// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>

// The number rules again, written another way than the program's (a regular expression,
// digit strings, double arithmetic), for the tests that check the program against a model.

// The floor of the number at the start of a text, saturated at +-10^18.
qint64 referenceLenientFloor(QString text);

// A pointer coordinate as the program tracks it: nearest integer, halves to even, clamped.
int referenceTrackedCoordinate(double value);
