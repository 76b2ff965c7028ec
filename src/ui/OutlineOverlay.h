#pragma once

#include "model/Vertex.h"

#include <cstdint>
#include <vector>

class PictureBox;

// Draws the outline overlay of vertices 0..lastVertex on the canvas's drawing layer: for each
// vertex in index order its marker, then the edge that leaves it, the last one closing back to
// vertex 0. So an edge lies over the marker it leaves and under the one it reaches, and the
// closing edge over both of its markers. The canvas and quorvane-outline's render both draw
// with it.
void drawOutlineOverlay(PictureBox &canvas, const std::vector<Vertex> &vertices, int16_t lastVertex);
