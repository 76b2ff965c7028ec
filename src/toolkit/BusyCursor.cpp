// SPDX-License-Identifier: MIT
#include "toolkit/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

BusyCursor::BusyCursor()
{
    // What the window system holds of earlier input still reaches the windows: a round trip
    // brings all of it in.
    QGuiApplication::sync();
    for (const QWindow *window : QGuiApplication::allWindows())
        windows_.insert(window);
    for (const QWidget *widget : QApplication::topLevelWidgets())
        windows_.insert(widget);
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The event loop does not run until the work is done: the cursor goes out now.
    QGuiApplication::sync();
}

BusyCursor::~BusyCursor()
{
    // Input given while the cursor showed may still wait in the window system: brought in and
    // dropped here, not by the event loop later. Only then does the cursor change back.
    QGuiApplication::sync();
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::eventFilter(QObject *receiver, QEvent *event)
{
    return isInput(event->type()) && heldBack(receiver);
}

bool BusyCursor::heldBack(QObject *receiver) const
{
    // Qt hands input to the window first, then to its widgets; a shortcut goes to its
    // QShortcut or QAction, which a widget of the window owns.
    if (receiver->isWindowType())
        return windows_.contains(receiver);
    QObject *owner = receiver;
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    return owner && windows_.contains(static_cast<QWidget *>(owner)->window());
}
