// SPDX-License-Identifier: MIT
#pragma once

#include <quorvane/collision_geometry.hpp>

#include <cstdint>
#include <optional>
#include <vector>

struct PictureSize {
    int width = 0;
    int height = 0;
};

// What `quorvane-outline check` finds in a well-formed outline: what would make it wrong for
// a physics engine, and what it is. Vertex lists hold indices into the outline.
struct OutlineReport {
    int vertexCount = 0;
    // Still at (0, 0), the position of a vertex the editor has not placed.
    std::vector<int> unset;
    // i where vertex i and the next (vertex 0 after the last) are at one position.
    std::vector<int> repeated;
    int distinct = 0;
    quorvane::ContactSearch contacts; // searched only with three distinct vertices or more
    // Twice the area by the shoelace sum, in image coordinates (Y down): positive for an
    // outline that runs clockwise on the screen.
    int64_t twiceSignedArea = 0;
    quorvane::Vertex topLeft, bottomRight;
    std::optional<PictureSize> picture;
    std::vector<int> outside;

    bool tooFewDistinct() const { return distinct < 3; }
    // Each unset, repeated or outside vertex, each meeting of edges, and too few distinct
    // vertices, counted once.
    size_t problems() const
    {
        return unset.size() + repeated.size() + outside.size() + contacts.found + (tooFewDistinct() ? 1 : 0);
    }
};

OutlineReport checkOutline(const std::vector<quorvane::Vertex> &vertices, std::optional<PictureSize> picture,
                           size_t contactLimit);
