// SPDX-License-Identifier: MIT
#include "Render.h"

#include "toolkit/PictureBox.h"
#include "ui/OutlineOverlay.h"

#include <QImageWriter>
#include <QSaveFile>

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

bool savePng(const QImage &image, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    // flush() first: on a full disk a small buffered write can fail inside commit() unseen.
    if (!file.flush() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
