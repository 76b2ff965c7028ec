// SPDX-License-Identifier: MIT
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

using namespace PolygonColVar;

namespace {

// Places vertex 0, then appends and places count - 1 more, through the real controls.
void drawOutline(RunningProgram &program, int count)
{
    for (int i = 0; i < count; ++i) {
        // The program starts with vertex 0 waiting to be placed, so only the later vertices need
        // an append before their click.
        if (i > 0)
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        // Neighbours always differ and no point is (0, 0), which the program takes for an unset
        // vertex. Five vertices go to (10, 20), (20, 35), (30, 20), (40, 35) and (50, 20).
        program.clickCanvasAt({10 + 10 * i, 20 + (i % 2) * 15});
    }
}

// Replaces the text as a paste does: one change from the old text to the new.
void paste(QLineEdit *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    // With the old text selected, Ctrl+V swaps it for the new one in a single edit. Typed key by
    // key, "12abc" would already select vertex 1 at its first digit.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Selects through the text box, as a user would. A failed comparison marks the test as failed but
// by default returns only from this helper, so the calling test runs on.
void select(RunningProgram &program, int index)
{
    paste(program.tools().txtVertices, QString::number(index));
    QCOMPARE(Outline.CurrentVertex(), int16_t(index));
}

// The selection as the outline, the scroll bar and the text box each hold it. Comparing all of it
// at once catches one of them falling behind the others.
struct Selection {
    int current;
    int value;
    int max;
    QString text;
    bool operator==(const Selection &) const = default;
};

// Each number is labelled, because current, value and max are often equal and could not be told
// apart in a message.
QDebug operator<<(QDebug debug, const Selection &s)
{
    return debug << "current" << s.current << "value" << s.value << "max" << s.max << "text" << s.text;
}

// The braces fill the fields in the order they are declared. The first three are all int, so
// swapping two of them would still compile.
Selection selection(RunningProgram &program)
{
    return {Outline.CurrentVertex(), program.tools().sclVerticeNum->Value(),
            program.tools().sclVerticeNum->Max(), program.tools().txtVertices->text()};
}

// Clicks the append button and returns the message that the click brought up. The answer has to be
// in place before the click, since a modal message keeps the click from returning until it is
// closed.
SeenMessage clickAddExpectingRefusal(RunningProgram &program)
{
    SeenMessage seen;
    ModalAnswer close = closeNextMessage(seen);
    QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
    return seen;
}

} // namespace

// Each test starts its own program, drives the real controls and compares selection() with the
// expected state. The outline itself is read from Outline, which the tests share with the program.
class SelectorTest : public QObject
{
    Q_OBJECT

private slots:
    // `textAfter` tells whether the box was rewritten. It is when the typed number moves the
    // selection or has to be clamped, and it is not when the number already names the selected
    // vertex.
    void typedTextSelectsAVertex_data()
    {
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("textAfter");
        // With five vertices, 0..4.
        QTest::newRow("2") << 0 << "2" << 2 << "2";
        QTest::newRow("2.9 moves and is rewritten") << 0 << "2.9" << 2 << "2";
        // 2.9 floors to 2, which is already selected, so the text stays as typed. In the row above
        // the same text moves the selection from 0 and becomes "2".
        QTest::newRow("2.9 naming the selection stays") << 2 << "2.9" << 2 << "2.9";
        QTest::newRow("04 becomes 4") << 0 << "04" << 4 << "4";
        QTest::newRow("letters select 0") << 3 << "abc" << 0 << "0";
        // Letters count as 0, and 0 is selected already, so even this text is left alone.
        QTest::newRow("letters at 0 stay") << 0 << "abc" << 0 << "abc";
        // The leading digits count and the letters after them do not: 12 is above 4.
        QTest::newRow("12abc is above the last: clamped") << 1 << "12abc" << 4 << "4";
        QTest::newRow("above the last") << 1 << "9" << 4 << "4";
        // The selection does not move here, yet the text is rewritten, because 9 does not name
        // vertex 4.
        QTest::newRow("above the last while it is selected") << 4 << "9" << 4 << "4";
        QTest::newRow("negative") << 3 << "-2" << 0 << "0";
        QTest::newRow("negative while 0 is selected") << 0 << "-2" << 0 << "0";
        QTest::newRow("-0.5 floors to -1, clamped") << 2 << "-0.5" << 0 << "0";
        QTest::newRow("beyond 16 bits") << 1 << "99999999999" << 4 << "4";
        // Cut to 16 bits this would be -32768 and clamp to 0, at the wrong end.
        QTest::newRow("32768 does not wrap") << 1 << "32768" << 4 << "4";
        // 65539 - 65536 = 3 is a vertex that exists, so a wrapped number would pass for a valid
        // choice. Starting at 1 and expecting 4 tells the two apart.
        QTest::newRow("65539 does not wrap to 3") << 1 << "65539" << 4 << "4";
        QTest::newRow("leading blanks") << 0 << "  3" << 3 << "3";
    }
    void typedTextSelectsAVertex()
    {
        QFETCH(int, selectedBefore);
        QFETCH(QString, typed);
        QFETCH(int, selected);
        QFETCH(QString, textAfter);
        RunningProgram program;
        drawOutline(program, 5);
        select(program, selectedBefore);

        paste(program.tools().txtVertices, typed);
        // The maximum stays 4 in every row: typing chooses among the five vertices and adds none.
        QCOMPARE(selection(program), (Selection{selected, selected, 4, textAfter}));

        // The next click places the selected vertex and nothing else.
        const std::vector<Vertex> before = Outline.Vertices();
        // No vertex was drawn at (90, 70), so whichever one the click moves shows up in the
        // comparison below.
        program.clickCanvasAt({90, 70});
        for (int i = 0; i <= Outline.LastVertex(); ++i) {
            const Vertex expected = i == selected ? Vertex{90, 70} : before[i];
            QCOMPARE(Outline.Vertices()[i].X, expected.X);
            QCOMPARE(Outline.Vertices()[i].Y, expected.Y);
        }
    }

    // Unlike paste(), this lets the program react to each state the text passes through, including
    // the empty one.
    void typingKeyByKeyFollowsEachChange()
    {
        RunningProgram program;
        drawOutline(program, 4);
        QLineEdit *box = program.tools().txtVertices;
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(selection(program), (Selection{3, 3, 3, QString()})); // empty: nothing moves
        // "2" moves the selection from 3 to 2. "2." and "2.9" still name vertex 2, so the box is
        // not rewritten; if it were, the point would vanish before the 9 arrived.
        QTest::keyClicks(box, "2.9");
        QCOMPARE(selection(program), (Selection{2, 2, 3, QStringLiteral("2.9")}));
        // The text shrinks to "2.", then "2", then nothing, and vertex 2 remains selected
        // throughout.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(selection(program), (Selection{2, 2, 3, QString()}));
        QTest::keyClicks(box, "1");
        QCOMPARE(selection(program), (Selection{1, 1, 3, QStringLiteral("1")}));
    }

    // The tool window goes on working alone: the selector needs nothing of the main window.
    void typingIntoTheSelectorWithTheMainWindowClosed()
    {
        RunningProgram program;
        drawOutline(program, 3);
        QVERIFY(program.main().close());
        // Closing the main window must not end the program while the tool window is still open.
        QVERIFY(!program.ended());
        QLineEdit *box = program.tools().txtVertices;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "1");
        QCOMPARE(selection(program), (Selection{1, 1, 2, QStringLiteral("1")}));
        // The 7 lands behind the 1 and makes "17", which is above the last vertex, 2, so selection
        // and text are clamped to 2.
        QTest::keyClicks(box, "7");
        QCOMPARE(selection(program), (Selection{2, 2, 2, QStringLiteral("2")}));
        clickScrollBarArrow(program.tools().sclVerticeNum, false);
        QCOMPARE(selection(program), (Selection{1, 1, 2, QStringLiteral("1")}));
        QVERIFY(!program.ended());
        QVERIFY(!program.main().isVisible());
        // The vertices are as they were, ready for the window's return.
        QCOMPARE(Outline.Vertices().size(), size_t(3));
        // drawOutline() put vertex 1 at x = 10 + 10 * 1 = 20.
        QCOMPARE(Outline.Vertices()[1].X, int16_t(20));
    }

    // An empty box leaves vertex 1 selected, so text and selection disagree before the click. The
    // append must still select vertex 2 and fill in the box.
    void clearedTextStillLetsAddNewVertexMoveTheSelection()
    {
        RunningProgram program;
        drawOutline(program, 2);
        paste(program.tools().txtVertices, QString());
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        QCOMPARE(selection(program), (Selection{2, 2, 2, QStringLiteral("2")}));
    }

    void scrollBarStepsTheSelection()
    {
        RunningProgram program;
        drawOutline(program, 3);
        select(program, 0);
        VScrollBar *bar = program.tools().sclVerticeNum;

        clickScrollBarArrow(bar, true); // the lower arrow
        QCOMPARE(selection(program), (Selection{1, 1, 2, QStringLiteral("1")}));
        bar->setFocus();
        // The key goes to the bar's focus proxy, the widget that takes the keyboard focus on its
        // behalf.
        QTest::keyClick(bar->focusProxy(), Qt::Key_Down);
        QCOMPARE(selection(program), (Selection{2, 2, 2, QStringLiteral("2")}));
        QTest::keyClick(bar->focusProxy(), Qt::Key_Down); // at the end: nothing
        clickScrollBarArrow(bar, true);
        QCOMPARE(selection(program), (Selection{2, 2, 2, QStringLiteral("2")}));

        clickScrollBarArrow(bar, false); // the upper arrow
        // The arrow went from 2 to 1 and this key goes on to 0. The two steps after it must then
        // change nothing.
        QTest::keyClick(bar->focusProxy(), Qt::Key_Up);
        QCOMPARE(selection(program), (Selection{0, 0, 2, QStringLiteral("0")}));
        QTest::keyClick(bar->focusProxy(), Qt::Key_Up);
        clickScrollBarArrow(bar, false);
        QCOMPARE(selection(program), (Selection{0, 0, 2, QStringLiteral("0")}));
    }

    // `appendsFirst` is the number of vertices appended after the placed ones and left unset.
    // `selectBeforeAdd` is a vertex to select and place before the refused append, or 0 to skip
    // that step.
    void addNewVertexRefusesWhileTheLastVertexIsUnset_data()
    {
        QTest::addColumn<QList<QPoint>>("placed");
        QTest::addColumn<int>("appendsFirst");
        QTest::addColumn<int>("selectBeforeAdd");
        QTest::newRow("right after start") << QList<QPoint>{} << 0 << 0;
        // A vertex placed at (0, 0) looks the same as one never placed, so the append is refused
        // here too.
        QTest::newRow("placed at the top-left pixel") << QList<QPoint>{{0, 0}} << 0 << 0;
        // Vertex 3 appended but unset, vertex 1 selected and placed: the last one counts.
        QTest::newRow("last unset, current placed")
            << QList<QPoint>{{10, 10}, {20, 20}, {30, 30}} << 1 << 1;
    }
    void addNewVertexRefusesWhileTheLastVertexIsUnset()
    {
        QFETCH(QList<QPoint>, placed);
        QFETCH(int, appendsFirst);
        QFETCH(int, selectBeforeAdd);
        RunningProgram program;
        for (qsizetype i = 0; i < placed.size(); ++i) {
            if (i > 0)
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt(placed[i]);
        }
        for (int i = 0; i < appendsFirst; ++i)
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        if (selectBeforeAdd > 0) {
            select(program, selectBeforeAdd);
            // Places the selected vertex again, so that only the last one is unset when the append
            // is tried.
            program.clickCanvasAt({44, 44});
        }
        const Selection before = selection(program);
        const int16_t lastBefore = Outline.LastVertex();

        const SeenMessage seen = clickAddExpectingRefusal(program);
        QCOMPARE(seen, refusalBox(QStringLiteral("Please set current vertex by clicking on the "
                                              "image before adding a new one.")));
        QCOMPARE(Outline.LastVertex(), lastBefore);
        // The last index is always one less than the size. A refused append must leave both alone.
        QCOMPARE(Outline.Vertices().size(), size_t(lastBefore) + 1);
        QCOMPARE(selection(program), before);
    }

    // Only (0, 0) means unset. One coordinate of 0 is not enough, which the first two rows check
    // one axis at a time.
    void addNewVertexAppendsAndSelectsTheNewVertex_data()
    {
        QTest::addColumn<QPoint>("lastAt");
        QTest::newRow("(0, 5) counts as placed") << QPoint(0, 5);
        QTest::newRow("(5, 0) counts as placed") << QPoint(5, 0);
        QTest::newRow("inside") << QPoint(40, 30);
    }
    void addNewVertexAppendsAndSelectsTheNewVertex()
    {
        QFETCH(QPoint, lastAt);
        RunningProgram program;
        drawOutline(program, 3);
        // Vertex 2 is still selected after drawing, so this moves the last vertex to the point
        // under test.
        program.clickCanvasAt(lastAt);
        QCOMPARE(Outline.LastVertex(), int16_t(2));
        // With vertex 1 selected, the test shows that the new vertex goes to the end and not
        // behind the selected one.
        select(program, 1);
        const std::vector<Vertex> before = Outline.Vertices();

        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        QCOMPARE(Outline.LastVertex(), int16_t(3));
        QCOMPARE(selection(program), (Selection{3, 3, 3, QStringLiteral("3")}));
        QCOMPARE(Outline.Vertices().size(), size_t(4));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(std::pair(Outline.Vertices()[i].X, Outline.Vertices()[i].Y), std::pair(before[i].X, before[i].Y));
        QVERIFY(isUnset(Outline.Vertices()[3]));

        // The new vertex has to be placed before the next append is accepted. That one becomes
        // vertex 4.
        program.clickCanvasAt({50, 60});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("4"));
    }

    // The last index is then 32767, the largest an int16_t holds. The fill (7, 8) counts as
    // placed, so the refusal can only come from the limit and not from an unset last vertex.
    void addNewVertexStopsAt32768Vertices()
    {
        RunningProgram program;
        drawOutline(program, 2);
        // Reaching the limit by hand would take 32766 more appends.
        Outline.reset(std::vector<Vertex>(32768, Vertex{7, 8}), Outline.CurrentVertex());
        // The bar's range has to reach the new last index, 32768 - 1, which the snapshot below
        // expects as its maximum.
        program.tools().sclVerticeNum->SetMax(32767);
        paste(program.tools().txtVertices, QStringLiteral("32767"));
        const Selection before = selection(program);
        QCOMPARE(before, (Selection{32767, 32767, 32767, QStringLiteral("32767")}));

        const SeenMessage seen = clickAddExpectingRefusal(program);
        QCOMPARE(seen, refusalBox(QStringLiteral("The outline already has the largest number of "
                                              "vertices, 32768.")));
        QCOMPARE(Outline.LastVertex(), int16_t(32767));
        QCOMPARE(Outline.Vertices().size(), size_t(32768));
        QCOMPARE(selection(program), before);

        // The last vertex can still be selected and placed, and the whole outline redrawn.
        program.clickCanvasAt({3, 4});
        // The vertex held (7, 8) before, so both coordinates show that the click reached it.
        QCOMPARE(Outline.Vertices()[32767].X, int16_t(3));
        QCOMPARE(Outline.Vertices()[32767].Y, int16_t(4));
    }
};

QUORVANE_TEST_MAIN(SelectorTest)
#include "test_selector.moc"
