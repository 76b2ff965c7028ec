// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <cstdint>
#include <vector>

// Draws the outline overlay of vertices 0..lastVertex on a canvas's drawing layer: for each
// vertex in index order its marker, then the edge that leaves it, the last one closing back to
// vertex 0. So an edge lies over the marker it leaves and under the one it reaches, and the
// closing edge over both of its markers. The canvas (a PictureBox, for the program and for
// quorvane-outline's render) needs Circle(x, y), a marker of its one radius in its ForeColor,
// and Line(x1, y1, x2, y2) in its line colour: the canvas's design sets both colours.
template <typename Canvas>
void drawOutlineOverlay(Canvas &canvas, const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    for (int i = 0; i <= lastVertex; ++i) {
        const Vertex &from = vertices[i];
        const Vertex &to = vertices[i < lastVertex ? i + 1 : 0];
        canvas.Circle(from.X, from.Y);
        canvas.Line(from.X, from.Y, to.X, to.Y);
    }
}
