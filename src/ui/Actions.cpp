// SPDX-License-Identifier: MIT
#include "ui/Actions.h"

#include "model/OutlineDocument.h"
#include "toolkit/PictureBox.h"
#include "ui/OutlineLimits.h"
#include "ui/PictureTrace.h"
#include "ui/ProblemWalk.h"
#include "ui/frmTools.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>
#include <utility>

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

// The keys that edit from the main window step the scroll bar and edit the text in the
// ToolBar, even while the main window is the active one (as a key sent to a ToolBar control
// may be): the ToolBar's controls take them first.
class ToolBarKeysStay : public QObject
{
public:
    ToolBarKeysStay(QList<QAction *> actions, QObject *parent) : QObject(parent), actions_(std::move(actions)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : actions_)
            if (action->shortcuts().contains(key)) {
                event->accept();
                return true;
            }
        return false;
    }

private:
    QList<QAction *> actions_;
};

} // namespace

Actions::Actions(OutlineDocument &document, QWidget &mainWindow, frmTools &tools, const PictureBox &canvas,
                 const PictureTrace &picture, ProblemWalk &problems)
    : QObject(&mainWindow),
      loadImage(action("Load Image", {QKeySequence(Qt::CTRL | Qt::Key_O)}, this)),
      save(action("Save Collision Info", {QKeySequence(Qt::CTRL | Qt::Key_S)}, this)),
      exit(action("Exit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, this)),
      undo(action("Undo", QKeySequence::keyBindings(QKeySequence::Undo), this)),
      redo(action("Redo", QKeySequence::keyBindings(QKeySequence::Redo), this)),
      traceOutline(action("Trace Outline", {QKeySequence(Qt::CTRL | Qt::Key_T)}, this)),
      nextProblem(action("Next Problem", {QKeySequence(Qt::Key_F7)}, this)),
      toToolBar(action("ToolBar", {QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_F6)}, this)),
      toMainWindow(action("Main Window", {QKeySequence(Qt::ALT | Qt::Key_F6)}, this)),
      deleteVertex(action("Delete Vertex", {QKeySequence(Qt::Key_Delete)}, this)),
      insertVertex(action("Insert Vertex", {QKeySequence(Qt::Key_Insert)}, this)),
      document_(document)
{
    const struct {
        const char *name;
        Qt::Key key;
        int dx, dy;
    } directions[] = {{"Nudge Left", Qt::Key_Left, -1, 0}, {"Nudge Right", Qt::Key_Right, 1, 0},
                      {"Nudge Up", Qt::Key_Up, 0, -1}, {"Nudge Down", Qt::Key_Down, 0, 1}};
    for (size_t i = 0; i < nudge.size(); ++i) {
        const auto &direction = directions[i % 4];
        const bool tens = i >= 4;
        nudge[i] = action(direction.name, {tens ? QKeySequence(Qt::SHIFT | direction.key) : QKeySequence(direction.key)}, this);
        const int step = tens ? 10 : 1, byX = direction.dx * step, byY = direction.dy * step;
        connect(nudge[i], &QAction::triggered, &document, [&document, &canvas, byX, byY] {
            const QSize picture = canvas.CanvasSize();
            document.nudge(byX, byY, picture.width(), picture.height());
        });
    }
    QList<QAction *> mainOnly{deleteVertex, insertVertex};
    mainOnly.append({nudge.begin(), nudge.end()});
    mainWindow.addActions(mainOnly);
    tools.installEventFilter(new ToolBarKeysStay(mainOnly, &tools));
    connect(deleteVertex, &QAction::triggered, &document, &OutlineDocument::remove);
    connect(insertVertex, &QAction::triggered, this, [this, &mainWindow] { insertAfterCurrent(&mainWindow); });

    for (QWidget *window : {&mainWindow, static_cast<QWidget *>(&tools)})
        window->addActions({loadImage, save, exit, undo, redo, traceOutline, nextProblem});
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
    connect(traceOutline, &QAction::triggered, &document,
            [&document, &picture, &canvas, &mainWindow] { picture.traceInto(document, canvas.Picture(), &mainWindow); });
    connect(nextProblem, &QAction::triggered, &problems, &ProblemWalk::showNext);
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

void Actions::insertAfterCurrent(QWidget *window)
{
    if (refusedAsFull(window))
        return;
    const std::vector<Vertex> &vertices = document_.Vertices();
    const int16_t current = document_.CurrentVertex();
    const Vertex &from = vertices[size_t(current)];
    const Vertex &to = vertices[current < document_.LastVertex() ? size_t(current) + 1 : 0];
    // Halves round down.
    const auto middle = [](int a, int b) { return int16_t((a + b) >> 1); };
    document_.insert(current, {middle(from.X, to.X), middle(from.Y, to.Y)});
}

void Actions::followHistory()
{
    undo->setEnabled(document_.history().canUndo());
    redo->setEnabled(document_.history().canRedo());
}
