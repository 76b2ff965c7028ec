// SPDX-License-Identifier: MIT
#include "Render.h"

#include "platform/SafeSave.h"
#include "platform/ToolkitError.h"
#include "toolkit/PictureBox.h"
#include "ui/OutlineOverlay.h"

#include <QBuffer>
#include <QImageWriter>

QImage renderOutline(const QImage &picture, const std::vector<Vertex> &vertices)
{
    // The canvas alone, as the main window's design sets it up: the picture's size, markers
    // and edges in one red.
    PictureBox canvas;
    canvas.AutoSize = true;
    canvas.SetColors(qRgb(255, 0, 0), qRgb(255, 0, 0));
    canvas.SetPicture(picture);
    {
        const PictureBox::DrawingBatch batch(canvas);
        drawOutlineOverlay(canvas, vertices, int16_t(vertices.size() - 1));
    }
    return canvas.grab().toImage();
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
