// SPDX-License-Identifier: MIT
// Undo and redo of the edits of the vertex list, from the keyboard of either window: each undo
// brings back the list, the selection, the selector and the overlay exactly as they were before
// the edit, each redo as they were after it.
#include "files/CollisionFile.h"
#include "model/EditHistory.h"
#include "model/OutlineDocument.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"
#include "support/Bitmaps.h"
#include "support/EditingState.h"
#include "support/FileDrop.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace PolygonColVar;

namespace {

// The keys of a window reach it while it is the active one, as the user's typing does.
void typeInto(QWidget *widget, Qt::KeyboardModifiers modifiers)
{
    if (!widget->isActiveWindow()) {
        widget->activateWindow();
        QTRY_VERIFY(widget->isActiveWindow());
    }
    QTest::keyClick(widget, Qt::Key_Z, modifiers);
}

void undo(QWidget *widget)
{
    typeInto(widget, Qt::ControlModifier);
}

void redo(QWidget *widget)
{
    typeInto(widget, Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

class UndoTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    // Each letter an action: c a click (an edit), a Add New Vertex (an edit, or a refusal),
    // o opening an outline (an edit), s a step of the selector and p loading a picture (not
    // edits).
    void everyUndoReturnsTheEarlierState_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::newRow("clicks on one vertex") << "ccc";
        QTest::newRow("the first click, from nothing drawn") << "c";
        QTest::newRow("adds and clicks") << "cacaca";
        QTest::newRow("an add not yet placed") << "cac" "a";
        QTest::newRow("clicks on earlier vertices") << "cacacsscsc";
        QTest::newRow("open and edit") << "caco" "cacsc";
        QTest::newRow("open, longer then shorter") << "o" "cacacac" "o";
        QTest::newRow("a picture between edits") << "cacpcp";
    }
    void everyUndoReturnsTheEarlierState()
    {
        QFETCH(QString, actions);
        RunningProgram program;
        const QString outline = writeFile(folder_, "outline.txt",
                                          collisionFileText({{15, 25}, {200, 30}, {150, 160}, {40, 120}}, 3));
        const QString picture = writeFile(folder_, "same-size.bmp",
                                          bitmapFile(BitmapKind::Rgb24, program.main().picMain->size()));
        std::vector<EditingState> before, after;
        int clicks = 0;
        for (QChar action : actions) {
            const EditingState was = editingState(program);
            bool edit = true;
            switch (action.unicode()) {
            case 'c':
                ++clicks;
                program.clickCanvasAt({(37 * clicks) % 290 + 5, (53 * clicks) % 180 + 5});
                break;
            case 'a': {
                SeenMessage refusal;
                ModalAnswer box = closeNextMessage(refusal);
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
                edit = !refusal.seen;
                break;
            }
            case 'o':
                QVERIFY(dropFiles(&program.main(), {5, 5}, {outline}));
                QTRY_COMPARE(editingState(program).lastVertex, 3);
                break;
            case 's':
                clickScrollBarArrow(program.tools().sclVerticeNum, false);
                edit = false;
                break;
            case 'p':
                QVERIFY(clickAnsweringFileDialog(program.tools().cmdLoad, picture).seen == false);
                edit = false;
                break;
            }
            if (edit) {
                before.push_back(was);
                after.push_back(editingState(program));
            }
        }
        QWidget *windows[] = {&program.main(), &program.tools()};
        for (size_t i = before.size(); i-- > 0;) {
            undo(windows[i % 2]);
            const QString wrong = difference(editingState(program), before[i]);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("undo %1: %2").arg(before.size() - i).arg(wrong)));
        }
        undo(&program.main()); // nothing left: nothing changes
        QCOMPARE(difference(editingState(program), before.front()), QString());
        for (size_t i = 0; i < after.size(); ++i) {
            redo(windows[i % 2]);
            const QString wrong = difference(editingState(program), after[i]);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("redo %1: %2").arg(i + 1).arg(wrong)));
        }
        redo(&program.main());
        QCOMPARE(difference(editingState(program), after.back()), QString());
    }

    // The keys work wherever the focus is; in the text box they undo the outline, not the typing.
    void theKeysWorkInEitherWindow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("canvas") << "canvas";
        QTest::newRow("text box") << "text box";
        QTest::newRow("Load Image") << "button";
        QTest::newRow("scroll bar") << "scroll bar";
    }
    void theKeysWorkInEitherWindow()
    {
        QFETCH(QString, focus);
        RunningProgram program;
        program.clickCanvasAt({20, 30});
        program.clickCanvasAt({40, 50});
        QWidget *target = focus == "canvas"     ? static_cast<QWidget *>(program.main().picMain)
                          : focus == "text box" ? program.tools().txtVertices
                          : focus == "button"   ? program.tools().cmdLoad
                                                : program.tools().sclVerticeNum->focusProxy();
        target->window()->activateWindow();
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        undo(target);
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), QPoint(20, 30));
        redo(target);
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), QPoint(40, 50));
        // The desktop's other keys for them (Ctrl+Y where the desktop binds it) do the same.
        for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Undo)) {
            QTest::keySequence(target, keys);
            QCOMPARE(Outline.Vertices()[0].X, int16_t(20));
            redo(target);
        }
        for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
            undo(target);
            QTest::keySequence(target, keys);
            QCOMPARE(Outline.Vertices()[0].X, int16_t(40));
        }
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("0"));
    }

    void aThousandStepsAndNoMore()
    {
        RunningProgram program;
        constexpr int Clicks = int(EditHistory::MaxSteps) + 100;
        const auto at = [](int i) { return QPoint(1 + i % 290, 1 + i / 290); };
        for (int i = 0; i < Clicks; ++i)
            program.clickCanvasAt(at(i));
        for (int i = 0; i < int(EditHistory::MaxSteps); ++i)
            undo(&program.main());
        const QPoint oldest = at(Clicks - int(EditHistory::MaxSteps) - 1);
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), oldest);
        undo(&program.main());
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), oldest);
        for (int i = 0; i < int(EditHistory::MaxSteps); ++i)
            redo(&program.main());
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), at(Clicks - 1));
    }

    // Opened outlines keep the other list each; the history keeps no more of them than its
    // budget, dropping the oldest, and what it keeps still undoes and redoes.
    void openedOutlinesStayWithinTheBudget()
    {
        OutlineDocument document;
        const EditHistory &history = document.history();
        constexpr int Opens = 300;
        const size_t kept = EditHistory::ListBudgetBytes / (32768 * sizeof(Vertex));
        for (int i = 0; i < Opens; ++i)
            document.open(std::vector<Vertex>(32768, Vertex{int16_t(i), 1}));
        QVERIFY(history.steps() <= kept);
        QVERIFY(history.steps() >= kept - 1);
        QVERIFY(history.sizeBytes() <= EditHistory::ListBudgetBytes);
        size_t undone = 0;
        while (document.undo())
            ++undone;
        QCOMPARE(undone, history.steps());
        QCOMPARE(document.Vertices()[0].X, int16_t(Opens - 1 - int(undone)));
        while (document.redo())
            --undone;
        QCOMPARE(undone, size_t(0));
        QCOMPARE(document.Vertices()[0].X, int16_t(Opens - 1));
    }

    // What the history counts is what its commands keep: an opened list while it can be
    // undone or redone, nothing of it once a new edit has ended its redo.
    void theBudgetCountsWhatTheStepsKeep()
    {
        OutlineDocument document;
        const EditHistory &history = document.history();
        const std::size_t list = 32768 * sizeof(Vertex);
        document.open(std::vector<Vertex>(32768, Vertex{3, 4}));
        QVERIFY(history.sizeBytes() < 1024); // the one-vertex list it replaced
        document.undo();
        QVERIFY(history.sizeBytes() >= list); // now the opened one, for its redo
        document.place(0, Vertex{5, 6});
        QCOMPARE(history.steps(), std::size_t(1));
        QVERIFY(history.sizeBytes() < 1024);
    }

    // An open undone and then replaced by a click, again and again: each open's list goes with
    // the redo it ended, and the budget holds for what is kept, so every click can be undone.
    void editsAfterUndoingAnOpenKeepTheirSteps()
    {
        RunningProgram program;
        const QString outline = writeFile(folder_, "largest.txt",
                                          collisionFileText(std::vector<Vertex>(32768, Vertex{3, 4}), 32767));
        // Beyond what the budget holds of opened lists, within the last 1000 edits.
        constexpr int Rounds = int(EditHistory::ListBudgetBytes / (32768 * sizeof(Vertex))) + 50;
        const auto at = [](int i) { return QPoint(1 + i % 290, 1 + i / 290); };
        for (int i = 0; i < Rounds; ++i) {
            QVERIFY(dropFiles(&program.main(), {5, 5}, {outline}));
            QTRY_COMPARE(int(Outline.LastVertex()), 32767);
            undo(&program.main());
            QCOMPARE(int(Outline.LastVertex()), 0);
            program.clickCanvasAt(at(i));
        }
        for (int i = Rounds - 1; i > 0; --i) {
            undo(&program.main());
            QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), at(i - 1));
        }
        undo(&program.main());
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), QPoint(0, 0));
    }

    void aNewEditEndsWhatCouldBeRedone()
    {
        RunningProgram program;
        program.clickCanvasAt({20, 30});
        program.clickCanvasAt({40, 50});
        undo(&program.main());
        program.clickCanvasAt({60, 70});
        redo(&program.main());
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), QPoint(60, 70));
        undo(&program.main());
        QCOMPARE(QPoint(Outline.Vertices()[0].X, Outline.Vertices()[0].Y), QPoint(20, 30));
    }

    // Undoing Add New Vertex shortens the list and the selector with it; the selector's chain
    // still works on the shorter range.
    void undoingAnAddShortensTheSelector()
    {
        RunningProgram program;
        program.clickCanvasAt({20, 30});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({40, 50});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        undo(&program.tools());
        QCOMPARE(int(Outline.LastVertex()), 1);
        QCOMPARE(program.tools().sclVerticeNum->Max(), 1);
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("1"));
        program.tools().txtVertices->setText(QStringLiteral("9"));
        QCOMPARE(int(Outline.CurrentVertex()), 1);
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("1"));
        // Adding again works as ever: vertex 1 is placed.
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        QCOMPARE(int(Outline.LastVertex()), 2);
        QCOMPARE(program.tools().sclVerticeNum->Value(), 2);
    }

private:
    QTemporaryDir folder_;
};

int main(int argc, char *argv[])
{
    return quorvaneTestMain<UndoTest>(argc, argv);
}

#include "test_undo.moc"
