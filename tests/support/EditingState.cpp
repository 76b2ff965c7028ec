// SPDX-License-Identifier: MIT
#include "support/EditingState.h"

#include "model/PolygonColVar.h"
#include "raster/DrawingLayer.h"
#include "support/RunningProgram.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"

#include <QLineEdit>

using namespace PolygonColVar;

// Reads the outline from the PolygonColVar globals and the rest from the program's widgets.
// Everything is copied, so a state taken before an edit can be compared with one taken after it.
EditingState editingState(RunningProgram &program)
{
    EditingState state;
    for (const Vertex &v : Outline.Vertices())
        state.vertices.emplace_back(v.X, v.Y);
    state.lastVertex = Outline.LastVertex();
    state.currentVertex = Outline.CurrentVertex();
    state.text = program.tools().txtVertices->text();
    state.max = program.tools().sclVerticeNum->Max();
    state.value = program.tools().sclVerticeNum->Value();
    const DrawingLayer &layer = program.main().picMain->layer();
    // The new image's pixels are uninitialised, so the loops must write every one. Format_ARGB32
    // has four bytes to a pixel, which lets a scan line be filled as an array of QRgb.
    state.overlay = QImage(layer.size(), QImage::Format_ARGB32);
    for (int y = 0; y < layer.size().height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(state.overlay.scanLine(y));
        for (int x = 0; x < layer.size().width(); ++x)
            row[x] = layer.pixel(x, y);
    }
    return state;
}

QString difference(const EditingState &actual, const EditingState &expected)
{
    // Builds the text before it returns, so the temporary behind qPrintable() below lives long
    // enough.
    const auto differs = [](const char *what, const auto &a, const auto &e) {
        QString text;
        QDebug(&text).nospace() << what << " is " << a << " but should be " << e;
        return text;
    };
    if (actual.lastVertex != expected.lastVertex)
        return differs("LastVertex", actual.lastVertex, expected.lastVertex);
    // Only the places both lists have are compared here: 3 vertices against 5 with the same first
    // three fall through to the count below.
    if (actual.vertices != expected.vertices)
        for (size_t i = 0; i < std::min(actual.vertices.size(), expected.vertices.size()); ++i)
            if (actual.vertices[i] != expected.vertices[i])
                return differs(qPrintable(QStringLiteral("vertex %1").arg(i)), actual.vertices[i], expected.vertices[i]);
    if (actual.vertices.size() != expected.vertices.size())
        return differs("the number of vertices", actual.vertices.size(), expected.vertices.size());
    if (actual.currentVertex != expected.currentVertex)
        return differs("CurrentVertex", actual.currentVertex, expected.currentVertex);
    if (actual.text != expected.text)
        return differs("the text", actual.text, expected.text);
    if (actual.max != expected.max)
        return differs("Max", actual.max, expected.max);
    if (actual.value != expected.value)
        return differs("Value", actual.value, expected.value);
    // Reached only when all the other fields agree. The comparison covers the image's size as well
    // as its pixels.
    if (actual.overlay != expected.overlay)
        return QStringLiteral("the overlay differs");
    return {};
}
