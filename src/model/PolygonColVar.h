// SPDX-License-Identifier: MIT
#pragma once

#include "model/OutlineDocument.h"

#include <cstdint>

// The outline being drawn, shared by the handlers of both windows: Outline.Vertices(),
// Outline.LastVertex() and Outline.CurrentVertex(), changed only through its edits.
namespace PolygonColVar {

inline OutlineDocument Outline;

// The largest index an int16_t can hold: the outline has at most 32768 vertices.
inline constexpr int16_t MaxLastVertex = 32767;

} // namespace PolygonColVar
