// SPDX-License-Identifier: MIT
#include "platform/WindowStacking.h"

#include "platform/DesktopHints.h"
#include "platform/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class RaiseWithWindow : public QObject
{
public:
    RaiseWithWindow(QWidget *toolWindow, QWidget *window)
        : QObject(window), toolWindow_(toolWindow), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == window_ && type == QEvent::Show) {
            // Clicks reach the window's QWindow first, whichever control they land on.
            watchWindowHandle(window_);
            bringBackSoon();
        } else if (watched == window_ && (type == QEvent::Resize || type == QEvent::Move)) {
            // Without a window manager nothing restacks the windows: a window shown again, or
            // grown over the tool window after a load, would cover it for good.
            bringBackSoon();
        } else if (type == QEvent::WindowActivate
                   || (type == QEvent::MouseButtonPress && watched == window_->windowHandle())
                   || (type == QEvent::WindowStateChange && watched == window_ && !window_->isMinimized())) {
            // Back from being minimized counts too: some window managers (fluxbox) restore a
            // window without activating it.
            bringBack();
        } else if (type == QEvent::Expose && toolWindow_ && watched == toolWindow_->windowHandle()
                   && toolWindow_->windowHandle()->isExposed()) {
            // Back on the screen. Window managers give the focus to a window that comes back
            // from being minimized; it belongs to the window the user was working in.
            watched->removeEventFilter(this);
            window_->activateWindow();
        }
        return false;
    }

private:
    // Once the window system has the window's new state (Qt sends Show before it maps the
    // window), and once for a burst of moves and resizes.
    void bringBackSoon()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (window_->isVisible())
                bringBack();
        });
    }

    void watchWindowHandle(QWidget *widget)
    {
        if (QWindow *handle = widget->windowHandle()) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        }
    }

    void bringBack()
    {
        // A closed tool window stays closed.
        if (!toolWindow_ || !toolWindow_->isVisible())
            return;
        if (toolWindow_->isMinimized()) {
            watchWindowHandle(toolWindow_);
            toolWindow_->showNormal();
            detachFromOtherWindows(toolWindow_);
        }
        raiseAbove(toolWindow_, window_);
    }

    QPointer<QWidget> toolWindow_;
    QWidget *window_;
    bool pending_ = false;
};

class FocusableWhenExposed : public QObject
{
public:
    explicit FocusableWhenExposed(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One closed before it was ever on the screen takes the focus when it is shown again.
        const bool hidden = watched == window_ && event->type() == QEvent::Hide;
        if (hidden || (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())) {
            // The widget's flags, without making a new native window, and the native window's.
            window_->overrideWindowFlags(window_->windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
            window_->windowHandle()->setFlags(window_->windowFlags());
            window_->removeEventFilter(this);
            window_->windowHandle()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

void showWithoutTakingFocus(QWidget *window)
{
    // Not setWindowFlag(), which takes the window's laid-out place for one that includes the
    // frame.
    window->overrideWindowFlags(window->windowFlags() | Qt::WindowDoesNotAcceptFocus);
    if (QWindow *handle = window->windowHandle())
        handle->setFlags(window->windowFlags());
    window->show();
    new FocusableWhenExposed(window);
}

void keepAbove(QWidget *toolWindow, QWidget *window)
{
    new RaiseWithWindow(toolWindow, window);
}

void moveBesideWhenGrownUnder(QWidget *toolWindow, QWidget *window, const QRect &frameBefore)
{
    if (!toolWindow->isVisible() || QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const QRect tool = toolWindow->frameGeometry();
    const QRect grown = window->frameGeometry();
    if (!QRegion(grown).subtracted(frameBefore).intersects(tool))
        return;
    if (const std::optional<QRect> beside = frameBeside(tool, grown, availableArea(toolWindow)))
        toolWindow->setGeometry(toolWindow->geometry().translated(beside->topLeft() - tool.topLeft()));
}
