// SPDX-License-Identifier: MIT
// Every command within reach of the keyboard from both windows: the file commands and Exit
// by their usual keys, Alt+F6 to the other window, and a closed ToolBar brought back by F6 or
// by the main window's Load and Save keys.
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"
#include "support/WindowSystem.h"

#include <QFileDialog>

namespace {

// Sends key presses to a running program and judges each by what it brings up. The data-driven
// test takes the window, the keys and the expected Seen value from its row; a ModalAnswer set up
// before the key press notes the file dialog's mode and rejects the dialog, and a switch then
// compares that mode with the row. The tests of the F6 keys look instead at which window is
// visible and active. Activation is waited for, as the window system grants it in its own time.
enum class Seen { OpenDialog, SaveDialog, End };

QWidget &window(RunningProgram &program, bool tools)
{
    return tools ? static_cast<QWidget &>(program.tools()) : static_cast<QWidget &>(program.main());
}

void activate(QWidget &window)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

Q_DECLARE_METATYPE(Seen)

class KeyboardReachTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test and each data row, so a skip here passes over them all
    // where the program cannot activate a window itself.
    void init()
    {
        if (!programActivatesWindows())
            QSKIP("the compositor decides which window has the keyboard");
    }

    void theCommandsKeysWorkInBothWindows_data()
    {
        QTest::addColumn<bool>("inTools");
        QTest::addColumn<bool>("toolsClosed");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<Seen>("seen");
        // Two windows times three key combinations make six rows; the three rows after the loop
        // close the ToolBar, which leaves only the main window to take the keys.
        for (bool inTools : {true, false}) {
            const char *where = inTools ? "ToolBar" : "main window";
            QTest::addRow("Ctrl+O in the %s", where) << inTools << false << (Qt::CTRL | Qt::Key_O) << Seen::OpenDialog;
            QTest::addRow("Ctrl+S in the %s", where) << inTools << false << (Qt::CTRL | Qt::Key_S) << Seen::SaveDialog;
            QTest::addRow("Ctrl+Q in the %s", where) << inTools << false << (Qt::CTRL | Qt::Key_Q) << Seen::End;
        }
        QTest::newRow("Ctrl+O, the ToolBar closed") << false << true << (Qt::CTRL | Qt::Key_O) << Seen::OpenDialog;
        QTest::newRow("Ctrl+S, the ToolBar closed") << false << true << (Qt::CTRL | Qt::Key_S) << Seen::SaveDialog;
        QTest::newRow("Ctrl+Q, the ToolBar closed") << false << true << (Qt::CTRL | Qt::Key_Q) << Seen::End;
    }
    void theCommandsKeysWorkInBothWindows()
    {
        QFETCH(bool, inTools);
        QFETCH(bool, toolsClosed);
        QFETCH(QKeyCombination, keys);
        QFETCH(Seen, seen);
        RunningProgram program;
        program.clickCanvasAt({20, 30}); // vertex 0 placed: saving asks for a name
        if (toolsClosed)
            program.tools().close();
        QWidget &from = window(program, inTools);
        activate(from);

        // Stays empty unless a file dialog comes up, so a key that opens nothing fails the
        // comparisons with AcceptOpen and AcceptSave.
        std::optional<QFileDialog::AcceptMode> dialog;
        ModalAnswer answer(QFileDialog::staticMetaObject, [&](QWidget *modal) {
            auto *fileDialog = static_cast<QFileDialog *>(modal);
            dialog = fileDialog->acceptMode();
            fileDialog->reject();
        });
        QTest::keyClick(&from, keys.key(), keys.keyboardModifiers());
        switch (seen) {
        case Seen::OpenDialog:
            QCOMPARE(dialog, QFileDialog::AcceptOpen);
            break;
        case Seen::SaveDialog:
            QCOMPARE(dialog, QFileDialog::AcceptSave);
            break;
        case Seen::End:
            QVERIFY(!dialog);
            QVERIFY(program.ended());
            // Leaves here, since the checks after the switch want a program that still runs and a
            // visible ToolBar.
            return;
        }
        QVERIFY(!program.ended());
        // The file commands' keys bring back the window that holds the commands.
        QVERIFY(program.tools().isVisible());
    }

    void altF6MovesBetweenTheWindows()
    {
        RunningProgram program;
        activate(program.main());
        QTest::keyClick(&program.main(), Qt::Key_F6, Qt::AltModifier);
        QTRY_VERIFY(program.tools().isActiveWindow());
        QTest::keyClick(&program.tools(), Qt::Key_F6, Qt::AltModifier);
        QTRY_VERIFY(program.main().isActiveWindow());
    }

    void f6BringsAClosedToolBarBack()
    {
        RunningProgram program;
        program.tools().close();
        activate(program.main());
        QTest::keyClick(&program.main(), Qt::Key_F6);
        // Shown by the time the key press returns, whereas becoming active is up to the window
        // system and is waited for below.
        QVERIFY(program.tools().isVisible());
        QTRY_VERIFY(program.tools().isActiveWindow());
        QVERIFY(!program.ended());
    }
};

QUORVANE_TEST_MAIN(KeyboardReachTest)
#include "test_keyboard_reach.moc"
