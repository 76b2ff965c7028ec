// SPDX-License-Identifier: MIT
#pragma once
// What the rows that click the real canvas share: a picture, the mouse events of a click, and
// the wait for the paint that shows it.

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

inline QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xff);
    }
    return image;
}

struct PaintSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

inline void sendClick(QWidget *canvas, QPoint at)
{
    const QPointF local(at), global(canvas->mapToGlobal(local));
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
}

// Runs the event loop until the canvas has been painted: Qt flushes the backing store in the
// same pass, before processEvents returns. A click takes milliseconds: one that is not painted
// within this long never will be, and the row fails instead of waiting for ever.
constexpr int PaintTimeoutMs = 5000;

inline bool untilPainted(PaintSeen &watch, benchmark::State &state)
{
    watch.seen = false;
    const QDeadlineTimer deadline(PaintTimeoutMs);
    while (!watch.seen) {
        if (deadline.hasExpired()) {
            state.SkipWithError("the canvas was not repainted within 5 s of a click");
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}

