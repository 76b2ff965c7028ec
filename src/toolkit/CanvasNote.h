// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QTimer>

// A short note over a view, as image viewers show one: a small translucent box that lets the
// pointer through to what lies under it and goes after a second, or after the few that a longer
// text takes to read.
class CanvasNote : public QLabel
{
public:
    static constexpr int ShownMs = 1000;

    CanvasNote(const QString &name, QWidget *view);

    // Shows text with the box's top-left corner at `at` in the view, moved within the view
    // where it would pass its edge, for shownMs from now.
    void showNote(const QString &text, QPoint at, int shownMs = ShownMs);

private:
    QTimer hide_;
};
