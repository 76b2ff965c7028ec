// SPDX-License-Identifier: MIT
#include "toolkit/Form.h"

#include "platform/DesktopHints.h"
#include "platform/PendingFrame.h"
#include "platform/ScreenFit.h"
#include "toolkit/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

#include <algorithm>

ProgramEnd &ProgramEnd::notifier()
{
    static ProgramEnd instance;
    return instance;
}

Form::Form(Qt::WindowFlags flags) : QWidget(nullptr, flags)
{
    whenScreensChange(this, [this] {
        // A maximized or full-screen window is the window manager's to fit.
        if (isVisible() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            fitToScreen();
    });
}

void Form::fitToScreen()
{
    keepOnScreen(this);
}

// The derived parts are already gone here, so hide() ends in Form's own setVisible.
Form::~Form()
{
    // A window destroyed while shown would be hidden by QWidget's destructor, past the wait
    // for its last frame.
    if (isVisible())
        hide();
}

void Form::setVisible(bool visible)
{
    if (!visible && isVisible()) {
        hideWithNoFramePending(*this, [this] { QWidget::setVisible(false); });
        return;
    }
    if (!visible || isVisible()) {
        QWidget::setVisible(visible);
        return;
    }
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    const bool toolWindow = windowType() == Qt::Tool;
    if (toolWindow && !testAttribute(Qt::WA_WState_Created))
        keepOffTaskBar(this);
    keepOnScreen(this);
    QWidget::setVisible(true);
    sizeInDevicePixels(this);
    if (toolWindow)
        detachFromOtherWindows(this);
    if (!(windowFlags() & Qt::WindowDoesNotAcceptFocus))
        activateWindow();
}

void Form::setClientSize(QSize pixels)
{
    resizeOnScreen(this, pixels.expandedTo({1, 1}));
}

void Form::layOutInTwips(int left, int top, int width, int height,
                         std::initializer_list<Placement> controls)
{
    // Qt's geometry leaves out the window frame, and a control's position is relative to its
    // parent widget.
    setGeometry(twipsToPixels(left, top, width, height));
    for (const Placement &p : controls)
        p.control->setGeometry(twipsToPixels(p.left, p.top, p.width, p.height));
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto other = std::find_if(windows.begin(), windows.end(), [this](QWidget *w) {
        return w != this && qobject_cast<Form *>(w) && w->isVisible();
    });
    if (other == windows.end()) {
        EndProgram();
        return;
    }
    // The window left open gets the keyboard once this one is gone, unless a window already
    // took it meanwhile: window managers pass the focus on to ordinary windows only (openbox
    // skips a tool window), so the ToolBar would be left with no key reaching it.
    QTimer::singleShot(0, *other, [window = *other, closed = this] {
        const QWidget *active = QApplication::activeWindow();
        if (!active || active == closed || !active->isVisible())
            window->activateWindow();
    });
}

void Form::EndProgram()
{
    // hide() sends no close event, so closeEvent does not call back into this function.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<Form *>(window))
            window->hide();
    emit ProgramEnd::notifier().requested();
}
