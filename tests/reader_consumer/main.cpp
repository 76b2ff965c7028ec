// SPDX-License-Identifier: MIT
// Prints a collision file's vertices, or why it was refused.
#include <quorvane/collision_reader.hpp>

#include <iostream>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const quorvane::CollisionResult outline = quorvane::read_collision_file(argv[1]);
    if (!outline) {
        std::cerr << outline.error->what() << '\n';
        return 1;
    }
    std::cout << outline.vertices.size() << " vertices:";
    for (quorvane::Vertex v : outline.vertices)
        std::cout << " (" << v.x << ", " << v.y << ")";
    std::cout << '\n';
    return 0;
}
