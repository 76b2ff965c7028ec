// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <quorvane/collision_reader.hpp>

#include <vector>

// The one crossing between the windows' vertices (X, Y) and the reader's (x, y), which the
// reader's geometry and the command-line tool work on: the same 16-bit pixels either way.
inline std::vector<quorvane::Vertex> readerVertices(const std::vector<Vertex> &vertices)
{
    std::vector<quorvane::Vertex> out;
    out.reserve(vertices.size());
    for (const Vertex v : vertices)
        out.push_back({v.X, v.Y});
    return out;
}

inline std::vector<Vertex> modelVertices(const std::vector<quorvane::Vertex> &vertices)
{
    std::vector<Vertex> out;
    out.reserve(vertices.size());
    for (const quorvane::Vertex v : vertices)
        out.push_back({v.x, v.y});
    return out;
}
