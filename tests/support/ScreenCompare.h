// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

class frmMain;

// The first pixel where two images differ, ignoring alpha, or an empty string.
QString difference(const QImage &shown, const QImage &expected);

// Where the visible part of the canvas, as the window's backing store holds it, first differs
// from the same part painted afresh; empty when it does not.
QString screenAgainstFullRepaint(frmMain &main);
