// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <cstdint>
#include <vector>

// The outline being drawn, shared by the handlers of both windows and read and written in
// place. Between handlers: Vertices holds LastVertex + 1 elements, 0 <= LastVertex <= 32767,
// LastVertex never decreases, and 0 <= CurrentVertex <= LastVertex.
namespace PolygonColVar {

inline std::vector<Vertex> Vertices;
inline int16_t LastVertex = 0;
// The vertex that the next click on the canvas places.
inline int16_t CurrentVertex = 0;

// The largest index an int16_t can hold: the outline has at most 32768 vertices.
inline constexpr int16_t MaxLastVertex = 32767;

} // namespace PolygonColVar
