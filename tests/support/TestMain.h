// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WaylandTeardown.h"
#include "toolkit/Application.h"
#include "support/Modal.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <optional>

// What a test executable may add around its tests.
struct TestMainHooks {
    // Runs before the application exists; a status ends the process with it (the executable
    // started again by its own test, in a mode of its own).
    std::optional<int> (*beforeStart)(int argc, char *argv[]) = nullptr;
    // Runs after the tests, the application still there.
    void (*afterTests)() = nullptr;
};

// QTEST_MAIN, with the application set up as the program sets it up.
template <typename TestClass>
int quorvaneTestMain(int argc, char *argv[], TestMainHooks hooks = {})
{
    if (hooks.beforeStart)
        if (const std::optional<int> status = hooks.beforeStart(argc, argv))
            return *status;
    QApplication app(argc, argv);
    setUpApplication();
    QStandardPaths::setTestModeEnabled(true);
    installModalWatchdog();
    int status;
    {
        TestClass test;
        status = QTest::qExec(&test, argc, argv);
        if (hooks.afterTests)
            hooks.afterTests();
    }
    endNowOnWayland(status);
    return status;
}

#define QUORVANE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        return quorvaneTestMain<TestClass>(argc, argv);                                            \
    }
