#include "platform/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QMargins drawnFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// Fits the window again the first time it is exposed after being shown: by then the window
// system has framed it.
class FitWhenFramed : public QObject
{
public:
    explicit FitWhenFramed(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
            window_->windowHandle()->removeEventFilter(this);
            window_->windowHandle()->installEventFilter(this);
        } else if (watched == window_->windowHandle() && event->type() == QEvent::Expose
                   && window_->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            keepOnScreen(window_);
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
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

void keepOnScreen(QWidget *window)
{
    if (!window->findChild<FitWhenFramed *>(QString(), Qt::FindDirectChildrenOnly))
        new FitWhenFramed(window);
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QMargins frame = frameOf(window);
    const QSize size = window->size().boundedTo(largestClientSize(window));
    const QRect outer = QRect(window->geometry().topLeft(), size).marginsAdded(frame);
    const QPoint offset(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())) - outer.left(),
                        std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())) - outer.top());
    const QRect client(window->geometry().topLeft() + offset, size);
    if (client != window->geometry())
        window->setGeometry(client);
}
