// SPDX-License-Identifier: MIT
// The tool window on Windows' own platform plugin (run in an X server under Wine): a tool
// window of the system's, so the task bar leaves it out, and owned by no window, so it is
// neither minimized nor stacked with the main window.
#include "support/RunningProgram.h"
#include "support/TestMain.h"

#include <QGuiApplication>

#include <windows.h>

namespace {

HWND handleOf(QWidget &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

bool hasExtendedStyle(QWidget &window, LONG_PTR style)
{
    return (GetWindowLongPtrW(handleOf(window), GWL_EXSTYLE) & style) != 0;
}

} // namespace

class DesktopHintsWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"windows")
            QSKIP("needs Qt's windows platform plugin (-platform windows)");
    }

    void theToolWindowIsOffTheTaskBarAndOwnedByNoWindow()
    {
        RunningProgram program;
        QWidget &tools = program.tools();
        QVERIFY(IsWindowVisible(handleOf(tools)));
        QVERIFY(hasExtendedStyle(tools, WS_EX_TOOLWINDOW));
        QVERIFY(!hasExtendedStyle(tools, WS_EX_APPWINDOW));
        QCOMPARE(GetWindow(handleOf(tools), GW_OWNER), HWND(nullptr));

        // The main window is the program's entry on the task bar.
        QVERIFY(IsWindowVisible(handleOf(program.main())));
        QVERIFY(!hasExtendedStyle(program.main(), WS_EX_TOOLWINDOW));
        QCOMPARE(GetWindow(handleOf(program.main()), GW_OWNER), HWND(nullptr));
    }
};

QUORVANE_TEST_MAIN(DesktopHintsWindowsTest)

#include "test_desktop_hints_windows.moc"
