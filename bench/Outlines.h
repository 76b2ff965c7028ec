// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <QSize>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

enum class VertexOrder { Outline, Random };

inline std::string orderName(VertexOrder order)
{
    return order == VertexOrder::Outline ? "outline" : "random";
}

// count vertices on a canvas: along a wavy closed shape, each next to the one before, or
// scattered at random so that most edges cross the canvas.
inline std::vector<Vertex> makeOutline(VertexOrder order, int count, QSize canvas)
{
    std::vector<Vertex> vertices(static_cast<size_t>(count));
    std::mt19937 random(12345);
    for (int i = 0; i < count; ++i) {
        if (order == VertexOrder::Random) {
            vertices[i] = {int16_t(std::uniform_int_distribution<int>(0, canvas.width() - 1)(random)),
                           int16_t(std::uniform_int_distribution<int>(0, canvas.height() - 1)(random))};
            continue;
        }
        const double angle = 2 * std::numbers::pi * i / count;
        const double radius = 0.4 + 0.05 * std::sin(7 * angle);
        vertices[i] = {int16_t(canvas.width() / 2 + radius * canvas.width() * std::cos(angle)),
                       int16_t(canvas.height() / 2 + radius * canvas.height() * std::sin(angle))};
    }
    return vertices;
}
