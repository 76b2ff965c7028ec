// SPDX-License-Identifier: MIT
// The reader game code uses, on any bytes: it never crashes or reads past them, and it accepts
// exactly the files the program's writer makes: whatever it accepts, written again from the
// vertices it returned, gives back the same bytes. A refusal names a line the input reaches.
#include "files/CollisionFile.h"

#include <quorvane/collision_reader.hpp>

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const quorvane::CollisionResult result = quorvane::parse_collision(bytes, size);
    if (!result) {
        const size_t lines = size_t(std::count(bytes, bytes + size, '\n'));
        if (!result.vertices.empty() || result.error->line == 0 || result.error->line > lines + 1
            || result.error->column == 0 || result.error->message.empty())
            std::abort();
        return 0;
    }
    if (result.vertices.empty() || result.vertices.size() > quorvane::max_vertices)
        std::abort();
    std::vector<Vertex> vertices;
    for (quorvane::Vertex v : result.vertices)
        vertices.push_back({v.x, v.y});
    const QByteArray again = collisionFileText(vertices, int16_t(vertices.size() - 1));
    if (size_t(again.size()) != size || std::memcmp(again.constData(), bytes, size) != 0)
        std::abort();
    return 0;
}
