// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"
#include "raster/Rasteriser.h"
#include "raster/ZoomLevel.h"

#include <QPoint>

#include <vector>

// How far from a marker's centre, in screen pixels, the pointer still meets it: the marker's
// radius and three pixels more, at every zoom level.
inline constexpr int MarkerReach = MarkerRadius + 3;

// The vertex among 0..last whose marker, as the canvas draws it at level, is nearest to the
// screen pixel at (in the canvas's screen pixels), within MarkerReach; -1 when none is. The
// lower index wins a tie.
int markerAt(const std::vector<Vertex> &vertices, int last, ZoomLevel level, QPoint at);

// Whether the vertex's marker, drawn at level, reaches the screen pixel at.
bool onMarker(const Vertex &vertex, ZoomLevel level, QPoint at);

// The edge of the closed outline 0..last nearest to the picture point at, told by the vertex
// it leaves (last for the edge that closes back to vertex 0); the lower index wins a tie.
int nearestEdge(const std::vector<Vertex> &vertices, int last, QPoint at);
