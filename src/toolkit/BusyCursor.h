// SPDX-License-Identifier: MIT
#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the busy cursor over every window of the program for as long as it lives, for work the
// user-interface thread does without returning to the event loop.
class BusyCursor
{
public:
    BusyCursor()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The event loop does not run until the work is done: the cursor goes out now.
        QGuiApplication::sync();
    }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
