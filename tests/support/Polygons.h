// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_reader.hpp>

#include <cstdint>
#include <random>
#include <vector>

// Outlines of the shapes game art gives and the shapes that stress a geometry routine.
namespace polygons {

using Outline = std::vector<quorvane::Vertex>;

// A comb of `teeth` teeth, each `width` wide with gaps as wide, `depth` deep, clockwise on the
// picture.
Outline comb(int teeth, int width = 4, int depth = 20);
// A band `width` pixels wide along a spiral of `turns` turns, sampled `samplesPerTurn` times a
// turn on each wall.
Outline spiral(int turns, int samplesPerTurn, int width);
// A band `width` pixels tall along a sine wave of `waves` waves, `length` pixels long and
// `amplitude` pixels high, sampled on every pixel of each wall: the dense serpentine of a
// traced river or cable.
Outline serpentine(int waves, int length, int amplitude, int width);
// A star of `points` points around (cx, cy) with outer and inner radius.
Outline star(int points, int outer, int inner, int cx = 200, int cy = 200);
// A polygon through n random points of a side x side grid, untangled until it is simple (2-opt
// moves); fewer than n vertices when points repeat.
Outline randomSimple(std::mt19937 &random, int n, int side);
// Any outline of n random vertices on a side x side grid: simple or not.
Outline randomAny(std::mt19937 &random, int n, int side);
// A star-shaped polygon of about n vertices with random radii, as a traced sprite would be.
Outline randomStarShaped(std::mt19937 &random, int n, int radius);

// Whether a point lies inside the outline (even-odd rule), and how far it is from the outline's
// nearest edge.
bool inside(const Outline &outline, double x, double y);
double distanceTo(const Outline &outline, double x, double y);

} // namespace polygons
