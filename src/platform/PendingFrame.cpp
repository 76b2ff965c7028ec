// SPDX-License-Identifier: MIT
#include "platform/PendingFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Takes the update the wait asked for, so that it paints nothing.
class UpdateCatcher : public QObject
{
public:
    bool arrived = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        arrived = true;
        return true;
    }
};

// Qt's Wayland plugin hands a window its requested update only once the compositor has
// answered the frame in flight, and after the plugin has let go of that answer's request.
void waitForUpdate(QWindow *window)
{
    const QDeadlineTimer deadline(1000);
    UpdateCatcher catcher;
    window->installEventFilter(&catcher);
    window->requestUpdate();
    while (!catcher.arrived && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, deadline.remainingTime())));
    window->removeEventFilter(&catcher);
}

} // namespace

void hideWithNoFramePending(QWidget &window, const std::function<void()> &hide)
{
    QWindow *handle = window.windowHandle();
    if (!handle || !handle->isExposed() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        hide();
        return;
    }
    // No paint may show a new frame between the answer and the hiding, nor while hiding.
    const bool updates = window.updatesEnabled();
    window.setUpdatesEnabled(false);
    waitForUpdate(handle);
    hide();
    window.setUpdatesEnabled(updates);
}
