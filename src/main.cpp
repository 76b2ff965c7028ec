#include "platform/Application.h"
#include "platform/Form.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

namespace {

// Qt aborts with a stack of platform-plugin messages when there is no display; say instead
// what to do. A local X display ":N" is checked for its socket; others are left to Qt.
bool displayLooksReachable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return false;
    if (!display.startsWith(u':'))
        return true;
    const QString number = display.mid(1).section(u'.', 0, 0);
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayLooksReachable()) {
        std::fputs("quorvane: no display to open its windows on.\n"
                   "Run it on a desktop, or without one under a virtual X server:\n"
                   "    xvfb-run -a build/quorvane\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    setUpApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quorvane.quorvane"));
    QObject::connect(&ProgramEnd::notifier(), &ProgramEnd::requested, &app, &QCoreApplication::quit);

    frmMain mainWindow;
    mainWindow.Show();
    // Once the windows are up: decoding and sending the icon would delay them by 10 ms.
    QMetaObject::invokeMethod(
        &app,
        [] {
            QIcon icon;
            for (int size : {16, 32, 48, 64, 128})
                icon.addFile(QStringLiteral(":/icons/quorvane-%1.png").arg(size));
            QApplication::setWindowIcon(icon);
        },
        Qt::QueuedConnection);
    return app.exec();
}
