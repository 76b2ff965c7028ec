// SPDX-License-Identifier: MIT
#pragma once

#include "files/OutlineCheck.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

__extension__ using Int128 = __int128;

// A decimal number held exactly: value / 10^9. Pixel coordinates moved, flipped and scaled by
// such numbers stay exact, so an export prints 1.23, never 1.2300000000000002.
struct Decimal {
    static constexpr int FractionDigits = 9;
    Int128 nanos = 0;
};

// "12", "-0.5", "+3.25": at most 9 digits before the point and 9 after; nothing else.
std::optional<Decimal> parseDecimal(std::string_view text);

// How an export moves image pixels into an engine's axes: the origin is subtracted, Y is
// negated when flipped, then everything is multiplied by the scale.
struct Placement {
    Decimal originX, originY;
    bool flipY = false;
    Decimal scale{1'000'000'000};
};

enum class ExportFormat {
    Json, Svg, Csv, Godot,
    // For engines, each in the form its own loader takes.
    Box2d, Box2dCpp, Matter, Tiled, GodotShape,
};

// Whether the format holds convex pieces only, whatever the command line asks.
bool piecesOnly(ExportFormat format);

std::optional<ExportFormat> exportFormatNamed(std::string_view name);

// The outline in the format asked for. An SVG covers the picture when its size is given,
// otherwise the outline's bounding box and half the stroke around it.
std::string exportOutline(const std::vector<quorvane::Vertex> &vertices, ExportFormat format,
                          const Placement &placement, std::optional<PictureSize> picture);

// Convex pieces of the outline (lists of indices into vertices), in the format asked for: JSON
// as an array of polygons, CSV with the piece's number on each line, a Godot 4 scene with a
// StaticBody2D and a CollisionPolygon2D for each piece, SVG with a polygon for each.
std::string exportPieces(const std::vector<quorvane::Vertex> &vertices, const std::vector<std::vector<size_t>> &pieces,
                         ExportFormat format, const Placement &placement, std::optional<PictureSize> picture);

// The engines' own forms. Box2D: JSON of fixtures, or C++ that adds them to a b2Body; Matter.js:
// the vertex sets that Bodies.fromVertices takes; both from convex pieces. Tiled: a tileset of
// one tile, the picture (named as given), whose collision is a polygon object, or one for each
// piece. Godot: a ConcavePolygonShape2D resource of the outline's edges.
std::string exportForEngine(const std::vector<quorvane::Vertex> &vertices, const std::vector<std::vector<size_t>> &pieces,
                            ExportFormat format, const Placement &placement, std::optional<PictureSize> picture,
                            const std::string &pictureName);
