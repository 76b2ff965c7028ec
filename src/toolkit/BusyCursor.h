// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSet>

// Shows the busy cursor over every window of the program for as long as it lives, for work the
// user-interface thread does without returning to the event loop, and drops the input given to
// those windows meanwhile: the mouse's buttons and wheel, keys and the shortcuts they make.
// Held back until the work is done, that input would act on what the work changed. Pointer
// movement still goes through, so that the canvas knows where the pointer is. A window opened
// meanwhile, such as a progress dialog, takes its own input. The input given before it starts
// is taken first; what is given while the busy cursor shows is dropped, also what the window
// system still holds of it at the end.
class BusyCursor : public QObject
{
public:
    BusyCursor();
    ~BusyCursor() override;
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool heldBack(QObject *receiver) const;

    QSet<const QObject *> windows_;
};
