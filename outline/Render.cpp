// SPDX-License-Identifier: MIT
#include "Render.h"

#include "platform/SafeSave.h"
#include "platform/ToolkitError.h"
#include "raster/Composite.h"
#include "raster/DrawingLayer.h"
#include "raster/OutlineOverlay.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

// The program's canvas shows a translucent picture over its background, the window colour of
// the one style it runs with (Fusion's).
constexpr QRgb CanvasBackground = 0xffefefef;
// The main window's design draws markers and edges in one red.
constexpr QRgb OutlineRed = 0xffff0000;
// The resolution a grab of the canvas carries, 96 dots an inch, which a PNG keeps.
constexpr int DotsPerMetre = 3780;

} // namespace

QImage renderOutline(const QImage &picture, const std::vector<Vertex> &vertices)
{
    const QImage shown = opaquePicture(picture, CanvasBackground);
    DrawingLayer layer;
    layer.setColors(OutlineRed, OutlineRed);
    layer.resize(shown.size());
    layer.beginBatch();
    drawOutlineOverlay(layer, vertices, int16_t(vertices.size() - 1));
    layer.endBatch();
    QImage image(shown.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMetre);
    image.setDotsPerMeterY(DotsPerMetre);
    layer.composite(shown, CanvasBackground, image.rect(), image.bits(), image.bytesPerLine());
    return image;
}

QByteArray pngFile(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw ToolkitError(ToolkitErrorNumber::FileAccess, writer.errorString().toStdString());
    return bytes;
}

void savePng(const QImage &image, const QString &path)
{
    saveFileSafely(path, pngFile(image));
}
