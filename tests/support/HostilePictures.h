// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSize>

// Small files made to make a decoder hold, or work, far more than their picture needs, or
// whose data is incomplete in ways the decoder does not fail on. Shared by the tests, the fuzz
// target's seed corpus and the memory rows of bench/.

// A PNG of 16 x 16 carrying `chunks` zTXt chunks, before or after its data, each of which
// inflates to `inflatedBytes` (the compressed text is a few KiB).
QByteArray pngWithTextChunks(int chunks, qsizetype inflatedBytes, bool afterTheData = false);

// An 8-bit palette PNG of 2 colours whose pixels all use index 200.
QByteArray palettePngBeyondItsPalette();

// The same, interlaced, one pixel of its last pass using index 200.
QByteArray interlacedPalettePngBeyondItsPalette();

// A GIF whose screen is `screen`, with a transparent colour, and a first picture of one pixel.
QByteArray transparentGif(QSize screen);

// A GIF of one pixel whose codes go on past it, never clearing the table, so that each code
// of the last ones gives some 4090 pixels; about `bytes` long.
QByteArray gifWithCodesPastItsPixel(qsizetype bytes);

// A GIF whose screen is one pixel and whose first picture's frame is `frame`, its codes giving
// every pixel of the frame, some 4090 a code.
QByteArray gifWithFrameBeyondItsScreen(QSize frame);

// A progressive JPEG whose last scan is repeated `repeats` more times.
QByteArray jpegWithRepeatedLastScan(QSize size, int repeats);

// A JPEG with `count` comment markers of 64 KiB each before its frame.
QByteArray jpegWithComments(QSize size, int count);

// A progressive JPEG cut after its DC scan, then ended with its end-of-image marker.
QByteArray progressiveJpegCutAfterItsDcScan(QSize size);

#ifndef Q_OS_WIN
// A 3-component JPEG of one scan a component, cut after its first scan, then ended with its
// end-of-image marker (written by libjpeg: Qt's writer interleaves every component in one scan).
QByteArray jpegCutAfterItsFirstComponent(QSize size);
#endif
