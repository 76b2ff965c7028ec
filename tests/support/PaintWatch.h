// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// Gathers every region the widget is asked to paint while this watch lives.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintWatch() override { stop(); }
    void stop() { widget_->removeEventFilter(this); }

    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *widget_;
};
