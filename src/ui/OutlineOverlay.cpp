/*
 * Draws vertices 0..lastVertex as circles joined by a closed ring of red edges; at the last index
 * the edge wraps to vertex 0, so a lone vertex gets a zero-length edge.
 */
#include "ui/OutlineOverlay.h"

#include "platform/PictureBox.h"

namespace {

constexpr float MarkerRadius = 3.0f;
constexpr ColorValue EdgeColor = RGB(255, 0, 0); // as the markers: black vanishes on dark pictures

} // namespace

void drawOutlineOverlay(PictureBox &canvas, const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    for (int i = 0; i <= lastVertex; ++i) {
        const Vertex &from = vertices[i];
        const Vertex &to = vertices[i < lastVertex ? i + 1 : 0];
        canvas.Circle(from.X, from.Y, MarkerRadius);
        canvas.Line(from.X, from.Y, to.X, to.Y, EdgeColor);
    }
}
