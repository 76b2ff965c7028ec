// SPDX-License-Identifier: MIT
#include "ui/KeyboardReach.h"

#include "ui/frmMain.h"
#include "ui/frmTools.h"

#include <QPushButton>
#include <QShortcut>

namespace {

QShortcut *key(QKeyCombination keys, QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence(keys), window);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

// Showing a closed window activates it; one already shown is only given the focus.
void goTo(QWidget *window)
{
    if (!window->isVisible())
        window->show();
    else
        window->activateWindow();
}

} // namespace

void wireShortcuts(frmMain &main, frmTools &tools)
{
    const struct {
        QKeyCombination keys;
        QPushButton *button;
    } pressing[] = {
        {Qt::CTRL | Qt::Key_O, tools.cmdLoad},
        {Qt::CTRL | Qt::Key_S, tools.cmdSave},
        {Qt::CTRL | Qt::Key_Q, tools.cmdExit},
    };
    for (const auto &[keys, pressed] : pressing) {
        QPushButton *const button = pressed; // a lambda cannot take a structured binding in every compiler
        QObject::connect(key(keys, &tools), &QShortcut::activated, button, &QPushButton::click);
        // From the main window the file commands bring back the window that holds them.
        QObject::connect(key(keys, &main), &QShortcut::activated, button, [&tools, button] {
            if (button != tools.cmdExit && !tools.isVisible())
                tools.show();
            button->click();
        });
    }
    QObject::connect(key(Qt::ALT | Qt::Key_F6, &tools), &QShortcut::activated, &main, [&main] {
        if (main.isVisible())
            goTo(&main);
    });
    for (QKeyCombination keys : {QKeyCombination(Qt::ALT | Qt::Key_F6), QKeyCombination(Qt::Key_F6)})
        QObject::connect(key(keys, &main), &QShortcut::activated, &tools, [&tools] { goTo(&tools); });
}
