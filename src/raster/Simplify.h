// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_reader.hpp>

#include <limits>
#include <vector>

// Drops every vertex that repeats the one before it and every vertex on the straight line
// between its neighbours: the outline covers the same points as before. A vertex where the
// outline folds back on itself stays, since dropping it would change the shape.
std::vector<quorvane::Vertex> dropRedundantVertices(std::vector<quorvane::Vertex> outline);

// dropRedundantVertices, then drops vertices while the outline stays within `tolerance`
// pixels of the original (the Hausdorff distance between the two closed outlines) and, when
// the original is a simple polygon, stays simple. Every vertex kept is one of the original's,
// and at least three are kept of an outline with an inside. Where that leaves more than
// maxVertices, the tolerance grows until it leaves the most that fit: Douglas and Peucker's
// splitting keeps the vertex farthest from its chord first, and stops at the limit.
std::vector<quorvane::Vertex> simplifyOutline(const std::vector<quorvane::Vertex> &outline, double tolerance,
                                              std::size_t maxVertices = std::numeric_limits<std::size_t>::max());

// An outline along the pixel grid (every edge upright or level, as a trace walks them) with
// as few vertices as it can find, each at a corner of the grid on the outline, every edge
// within `tolerance` pixels of the stretch of outline it stands for. Not made simple: a
// caller checks.
std::vector<quorvane::Vertex> simplifyGridOutline(const std::vector<quorvane::Vertex> &turns, double tolerance);
