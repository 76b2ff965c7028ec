// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

#include "model/Vertex.h"

#include <vector>

class frmMain;

// The first pixel where two images differ, ignoring alpha, or an empty string.
QString difference(const QImage &shown, const QImage &expected);

// Where the visible part of the canvas, as the window's backing store holds it, first differs
// from the same part painted afresh; empty when it does not.
QString screenAgainstFullRepaint(frmMain &main);

// Where the visible part of the canvas, as the window's backing store holds it, first differs
// from a fresh canvas at the same level that was given the same picture and then the whole
// overlay of vertices 0..lastVertex; empty when it does not. Whatever the canvas kept
// from earlier levels and paints, it must show what a canvas that never had them shows.
QString screenAgainstFreshCanvas(frmMain &main, const std::vector<Vertex> &vertices, int16_t lastVertex);
