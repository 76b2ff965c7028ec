// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_reader.hpp>

#include <vector>

// The exact fewest vertices of an outline along the pixel grid within a tolerance, the yardstick
// for a trace's simplification. The outline is taken as every grid corner it passes (a pixel
// apart, upright and level steps). A shortcut from corner i to corner j, onwards round the
// outline, fits when every corner between them lies within `tolerance` (Euclidean) of the
// segment from i to j. The answer is the fewest shortcuts that go once round, from any start:
// the shortest cycle of the graph of fitting shortcuts, by a shortest path from every start.
// Simplicity is not asked for, so no simple outline within the tolerance has fewer. Slow (the
// square of the corners times the fitting shortcuts): for small sprites.
namespace fewest {

std::size_t vertices(const std::vector<quorvane::Vertex> &turns, double tolerance);

} // namespace fewest
