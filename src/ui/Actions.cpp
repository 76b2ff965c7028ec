// SPDX-License-Identifier: MIT
#include "ui/Actions.h"

#include "model/OutlineDocument.h"
#include "ui/frmTools.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace {

QAction *action(const char *name, const QList<QKeySequence> &keys, QObject *parent)
{
    auto *action = new QAction(QString::fromLatin1(name), parent);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// Showing a closed window activates it; one already shown is only given the focus.
void goTo(QWidget *window)
{
    if (!window->isVisible())
        window->show();
    else
        window->activateWindow();
}

bool isUndoOrRedo(QKeyEvent *key)
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

// The text box would undo its own typing on these keys; in this program they undo the
// outline, and do nothing while there is nothing to undo.
class OutlineKeysFirst : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && isUndoOrRedo(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        // Only while the action is disabled does the key reach the text box itself.
        return event->type() == QEvent::KeyPress && isUndoOrRedo(static_cast<QKeyEvent *>(event));
    }
};

} // namespace

Actions::Actions(OutlineDocument &document, QWidget &mainWindow, frmTools &tools)
    : QObject(&mainWindow),
      loadImage(action("Load Image", {QKeySequence(Qt::CTRL | Qt::Key_O)}, this)),
      save(action("Save Collision Info", {QKeySequence(Qt::CTRL | Qt::Key_S)}, this)),
      exit(action("Exit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, this)),
      undo(action("Undo", QKeySequence::keyBindings(QKeySequence::Undo), this)),
      redo(action("Redo", QKeySequence::keyBindings(QKeySequence::Redo), this)),
      toToolBar(action("ToolBar", {QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_F6)}, this)),
      toMainWindow(action("Main Window", {QKeySequence(Qt::ALT | Qt::Key_F6)}, this)),
      document_(document)
{
    for (QWidget *window : {&mainWindow, static_cast<QWidget *>(&tools)})
        window->addActions({loadImage, save, exit, undo, redo});
    mainWindow.addAction(toToolBar);
    tools.addAction(toMainWindow);
    tools.txtVertices->installEventFilter(new OutlineKeysFirst(tools.txtVertices));

    const struct {
        QAction *action;
        QPushButton *button;
    } pressing[] = {{loadImage, tools.cmdLoad}, {save, tools.cmdSave}, {exit, tools.cmdExit}};
    for (const auto &[pressed, button] : pressing) {
        QPushButton *const target = button; // a lambda cannot take a structured binding in every compiler
        connect(pressed, &QAction::triggered, target, [&tools, target] {
            // Given in the main window, the file commands bring back the window that holds them.
            if (target != tools.cmdExit && !tools.isVisible())
                tools.show();
            target->click();
        });
    }
    connect(undo, &QAction::triggered, &document, &OutlineDocument::undo);
    connect(redo, &QAction::triggered, &document, &OutlineDocument::redo);
    connect(&document, &OutlineDocument::changed, this, &Actions::followHistory);
    followHistory();
    connect(toToolBar, &QAction::triggered, &tools, [&tools] { goTo(&tools); });
    connect(toMainWindow, &QAction::triggered, &mainWindow, [&mainWindow] {
        if (mainWindow.isVisible())
            goTo(&mainWindow);
    });
}

void Actions::followHistory()
{
    undo->setEnabled(document_.history().canUndo());
    redo->setEnabled(document_.history().canRedo());
}
