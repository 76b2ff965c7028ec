// SPDX-License-Identifier: MIT
#include "platform/PendingFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace {

// Takes the update the wait asked for, so that it paints nothing: a paint would show a new
// frame and start another wait for its answer.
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
bool waitForUpdate(QWindow *window, QDeadlineTimer deadline)
{
    UpdateCatcher catcher;
    window->installEventFilter(&catcher);
    window->requestUpdate();
    while (!catcher.arrived && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
                                        int(std::max<qint64>(1, deadline.remainingTime())));
    window->removeEventFilter(&catcher);
    return catcher.arrived;
}

} // namespace

void waitForPendingFrame(QWindow *window)
{
    if (!window || !window->isExposed() || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const QDeadlineTimer deadline(1000);
    // The first wait also lets a paint already asked for show its frame; the second waits
    // for that frame's answer.
    if (waitForUpdate(window, deadline))
        waitForUpdate(window, deadline);
}
