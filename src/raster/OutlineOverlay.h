// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <cstdint>
#include <vector>

// Draws the outline overlay of vertices 0..lastVertex: for each vertex in index order its
// marker, then the edge that leaves it, the last one closing back to vertex 0. So an edge lies
// over the marker it leaves and under the one it reaches, and the closing edge over both of
// its markers. The canvas draws drawMarker(x, y) with its one radius in its marker colour and
// drawLine(x1, y1, x2, y2) in its line colour: the program's PictureBox, and the bare
// DrawingLayer that quorvane-outline's render composes.
template <typename Canvas>
void drawOutlineOverlay(Canvas &canvas, const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    for (int i = 0; i <= lastVertex; ++i) {
        const Vertex &from = vertices[i];
        const Vertex &to = vertices[i < lastVertex ? i + 1 : 0];
        canvas.drawMarker(from.X, from.Y);
        canvas.drawLine(from.X, from.Y, to.X, to.Y);
    }
}
