// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where two edges of a closed outline meet other than at the vertex between neighbours.
enum class Contact {
    None,
    Cross,   // each passes through the other's inside
    Touch,   // they share exactly one point, an end of at least one of them
    Overlap, // collinear, sharing a stretch of some length
};

struct OutlinePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(OutlinePoint, OutlinePoint) = default;
};

// Edge i runs from vertex i to vertex i + 1, the last one back to vertex 0.
struct EdgeContact {
    int edgeA = 0; // edgeA < edgeB
    int edgeB = 0;
    Contact kind = Contact::None;
    friend bool operator==(const EdgeContact &, const EdgeContact &) = default;
};

struct ContactSearch {
    // Sorted by (edgeA, edgeB); at most the limit asked for.
    std::vector<EdgeContact> contacts;
    // How many were found: all of them when complete, otherwise a lower bound above the limit.
    size_t found = 0;
    bool complete = true;
};

// Every pair of edges that meet where a simple polygon's edges may not: any common point of
// edges that are not neighbours, and neighbours that fold back over each other. Edges of no
// length (repeated vertices) are left out, so the edges on either side of one are neighbours.
// Exact: integer arithmetic only, the points where edges cross as fractions. One sweep finds
// them all in O((n + k) log n) for k pairs, and stops once more than limit pairs are known.
ContactSearch findSelfIntersections(const std::vector<OutlinePoint> &vertices, size_t limit);

// The same by testing every pair, O(n^2): the measure the sweep is held against.
ContactSearch findSelfIntersectionsByPairs(const std::vector<OutlinePoint> &vertices, size_t limit);

// Any common point of two segments, ends included.
Contact segmentContact(OutlinePoint a0, OutlinePoint a1, OutlinePoint b0, OutlinePoint b1);
