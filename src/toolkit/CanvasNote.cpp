// SPDX-License-Identifier: MIT
#include "toolkit/CanvasNote.h"

#include <algorithm>

// Keeps one label hidden until showNote fits it to its text, places it inside the view and starts
// the timer that hides it.
CanvasNote::CanvasNote(const QString &name, QWidget *view) : QLabel(view)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 160); color: white; padding: 3px 8px;"
                                 " border-radius: 4px;"));
    hide_.setSingleShot(true);
    connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void CanvasNote::showNote(const QString &text, QPoint at, int shownMs)
{
    setText(text);
    adjustSize();
    const QSize room = parentWidget()->size();
    // In a view 200 wide, a 60-wide note asked for at 180 goes to 140; one wider than the view
    // goes to 0, as max keeps clamp's bounds in order.
    move(std::clamp(at.x(), 0, std::max(0, room.width() - width())),
         std::clamp(at.y(), 0, std::max(0, room.height() - height())));
    show();
    raise();
    // Restarts a running countdown, so a new note gets its full time.
    hide_.start(shownMs);
}
