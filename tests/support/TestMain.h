#pragma once

#include "platform/Application.h"
#include "support/Modal.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// QTEST_MAIN, with the application set up as the program sets it up.
#define QUORVANE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        setUpApplication();                                                                        \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        installModalWatchdog();                                                                    \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
