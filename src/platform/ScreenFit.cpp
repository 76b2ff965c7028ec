// SPDX-License-Identifier: MIT
#include "platform/ScreenFit.h"

#include "platform/DesktopHints.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QMargins drawnFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// Fits the window again the first time it is exposed after being shown: by then the window
// system has usually framed it. Some window managers (fluxbox, on a busy machine) frame it
// after that, or change the frame's size once, without moving the window: so it is fitted
// again whenever an exposure, a move or a change of the active window finds its frame other
// than the one it was last fitted with. And when they change the frame they may carry out
// the program's last request for a place again, after that fit, as if the frame had been the
// one it was when the program asked (fluxbox does): a move to that place is fitted again too.
// A move anywhere else is the user's, and the window stays where the user put it.
class FitWhenFramed : public QObject
{
public:
    static constexpr const char *Name = "quorvane-fit-when-framed";

    explicit FitWhenFramed(QWidget *window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

    void askedFor(QPoint clientPosition) { asked_ = clientPosition; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *handle = window_->windowHandle();
        if (watched == window_ && event->type() == QEvent::Show && handle) {
            exposed_ = false;
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed() && !exposed_) {
            exposed_ = true;
            fit();
        } else if (exposed_ && (event->type() == QEvent::Expose || event->type() == QEvent::Move
                                || event->type() == QEvent::ActivationChange)) {
            const QMargins frame = drawnFrame(window_);
            const bool reframed = !frame.isNull() && frame != fittedWith_;
            const bool placedAsAsked = event->type() == QEvent::Move && window_->geometry().topLeft() == asked_;
            if (reframed || placedAsAsked)
                fit();
        }
        return false;
    }

private:
    void fit()
    {
        fittedWith_ = drawnFrame(window_);
        keepOnScreen(window_);
    }

    QWidget *window_;
    bool exposed_ = false;
    QMargins fittedWith_;
    std::optional<QPoint> asked_;
};

class ScreenWatch : public QObject
{
public:
    ScreenWatch(QWidget *window, std::function<void()> fit) : QObject(window), fit_(std::move(fit))
    {
        for (QScreen *screen : QGuiApplication::screens())
            watch(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            watch(screen);
            fitSoon();
        });
        // Qt moves the windows of a screen that goes away to another one as it goes.
        connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenWatch::fitSoon);
    }

private:
    void watch(QScreen *screen)
    {
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenWatch::fitSoon);
    }

    // Once every screen has its new state: a window system reports a screen's size and its
    // panels' one after the other.
    void fitSoon()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            fit_();
        });
    }

    std::function<void()> fit_;
    bool pending_ = false;
};

} // namespace

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return {};
    QRect area = screen->availableGeometry();
    // At a fractional scale factor Qt rounds every length on its way to device pixels: the
    // area may end up to a device pixel larger than the screen, and so may a window's frame.
    // One pixel less on the right and at the bottom keeps the sum within it.
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        area.adjust(0, 0, -1, -1);
    return area;
}

QMargins frameOf(const QWidget *window)
{
    const QMargins own = drawnFrame(window);
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        const QMargins frame = other == window ? QMargins() : drawnFrame(other);
        if (!frame.isNull())
            return frame;
    }
    return {};
}

QSize largestClientSize(const QWidget *window)
{
    return availableArea(window).size().shrunkBy(frameOf(window)).expandedTo({1, 1});
}

QRect clientPlacedWithin(QRect client, QMargins frame, QRect available)
{
    client.setSize(client.size().boundedTo(available.size().shrunkBy(frame)).expandedTo({1, 1}));
    const QRect outer = client.marginsAdded(frame);
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length)) - start;
    };
    return client.translated(within(outer.left(), outer.width(), available.left(), available.width()),
                             within(outer.top(), outer.height(), available.top(), available.height()));
}

std::optional<QRect> frameBeside(QRect frame, QRect other, QRect available)
{
    const int top = std::clamp(frame.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - frame.height()));
    for (const int left : {other.right() + 1, other.left() - frame.width()}) {
        const QRect placed(QPoint(left, top), frame.size());
        if (available.contains(placed))
            return placed;
    }
    return std::nullopt;
}

namespace {

void placeOnScreen(QWidget *window, QRect wanted)
{
    auto *fitter = static_cast<FitWhenFramed *>(
        window->findChild<QObject *>(QLatin1String(FitWhenFramed::Name), Qt::FindDirectChildrenOnly));
    if (!fitter)
        fitter = new FitWhenFramed(window);
    const QRect area = availableArea(window);
    // With no area known to keep it in, the window takes what was asked for.
    const QRect client = area.isEmpty() ? wanted : clientPlacedWithin(wanted, frameOf(window), area);
    // Where a window will first appear is the window system's matter, or Qt's (a dialog is
    // centred over its parent), unless the program placed it.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved)) {
        window->resize(client.size());
    } else if (!window->isVisible() || client != window->geometry()) {
        window->setGeometry(client);
        fitter->askedFor(client.topLeft());
    }
    sizeInDevicePixels(window);
}

} // namespace

void keepOnScreen(QWidget *window)
{
    placeOnScreen(window, window->geometry());
}

void resizeOnScreen(QWidget *window, QSize clientSize)
{
    placeOnScreen(window, QRect(window->geometry().topLeft(), clientSize));
}

void whenScreensChange(QWidget *window, std::function<void()> fit)
{
    new ScreenWatch(window, std::move(fit));
}
