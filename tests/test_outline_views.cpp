// SPDX-License-Identifier: MIT
// The views of the outline document follow its every change and nothing else: after each kind
// of edit, undo and redo, at 1:1 or zoomed, the overlay shows exactly vertices
// 0..overlayLast() of the list, the text box and the scroll bar show the selection and the
// list's length; and the Undo and Redo actions can be given exactly while the history has a
// step that way.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"
#include "ui/Actions.h"
#include "ui/CanvasZoom.h"
#include "raster/OutlineOverlay.h"
#include "support/FileDrop.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace PolygonColVar;

namespace {

// The first way the views differ from the document; empty when they agree.
QString viewsAgainstDocument(RunningProgram &program)
{
    frmTools &tools = program.tools();
    if (tools.txtVertices->text() != QString::number(Outline.CurrentVertex()))
        return QStringLiteral("the text box shows %1, the selection is %2").arg(tools.txtVertices->text()).arg(Outline.CurrentVertex());
    if (tools.sclVerticeNum->Value() != Outline.CurrentVertex())
        return QStringLiteral("Value is %1, the selection %2").arg(tools.sclVerticeNum->Value()).arg(Outline.CurrentVertex());
    if (tools.sclVerticeNum->Max() != Outline.LastVertex())
        return QStringLiteral("Max is %1, LastVertex %2").arg(tools.sclVerticeNum->Max()).arg(Outline.LastVertex());
    // The screen against a canvas of the same design, picture and zoom that was only ever
    // drawn from the document.
    PictureBox *shown = program.main().picMain;
    PictureBox fresh;
    fresh.resize(shown->CanvasSize());
    fresh.SetColors(qRgb(255, 0, 0), qRgb(255, 0, 0));
    fresh.SetPicture(shown->Picture());
    fresh.SetZoom(shown->Zoom());
    if (Outline.overlayLast() >= 0) {
        const PictureBox::DrawingBatch batch(fresh);
        drawOutlineOverlay(fresh, Outline.Vertices(), int16_t(Outline.overlayLast()));
    }
    const QImage a = shown->grab().toImage(), b = fresh.grab().toImage();
    if (a.size() != b.size())
        return QStringLiteral("the canvas is %1 x %2 on the screen").arg(a.width()).arg(a.height());
    if (a == b)
        return {};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("the overlay differs at (%1, %2) of the screen").arg(x).arg(y);
    return {};
}

} // namespace

class OutlineViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    // Each letter an action: c a click, a Add New Vertex, o opening an outline, u undo,
    // r redo, s a step of the selector, t the selection typed with a leading zero (which the
    // text box keeps until an edit shows the selection).
    void everyViewFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<bool>("zoomed");
        const char *const sequences[][2] = {
            {"clicks and adds", "cacacac"},
            {"undo and redo of each kind", "cacouuurrr"},
            {"undo past an add, then a click", "cacauucr"},
            {"the selector between edits", "cacasscsuu"},
            {"open, then undo it and edit", "caoucacuur"},
            {"an add undone and redone again", "caaurur"},
            {"typed selections, then undo and redo", "cactutr"},
        };
        for (bool zoomed : {false, true})
            for (const auto &[name, actions] : sequences)
                QTest::addRow("%s%s", name, zoomed ? ", zoomed" : "") << QString::fromLatin1(actions) << zoomed;
    }
    void everyViewFollowsEveryChange()
    {
        QFETCH(QString, actions);
        QFETCH(bool, zoomed);
        RunningProgram program;
        const QString outline = writeFile(folder_, "outline.txt",
                                          collisionFileText({{15, 25}, {200, 30}, {150, 160}, {40, 120}}, 3));
        int clicks = 0;
        for (int i = 0; i < actions.size(); ++i) {
            // Zoomed in from 1:1 before each action, the canvas draws the overlay again.
            if (zoomed)
                program.main().zoom().zoomTo(ZoomLevel{8, 1}, {0, 0});
            switch (actions[i].unicode()) {
            case 'c': {
                ++clicks;
                // Zoomed, the middle of the screen square that shows the pixel.
                const QPoint pixel((37 * clicks) % 40 + 5, (53 * clicks) % 30 + 5);
                program.clickCanvasAt(zoomed ? pixel * 8 + QPoint(4, 4) : pixel);
                QCOMPARE(QPoint(Outline.Vertices()[size_t(Outline.CurrentVertex())].X,
                                Outline.Vertices()[size_t(Outline.CurrentVertex())].Y), pixel);
                break;
            }
            case 'a':
                QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
                break;
            case 'o':
                QVERIFY(dropFiles(&program.main(), {5, 5}, {outline}));
                QTRY_COMPARE(int(Outline.LastVertex()), 3);
                break;
            case 'u':
                program.main().actions()->undo->trigger();
                break;
            case 'r':
                program.main().actions()->redo->trigger();
                break;
            case 's':
                clickScrollBarArrow(program.tools().sclVerticeNum, false);
                break;
            case 't':
                program.tools().txtVertices->setText(QStringLiteral("0%1").arg(Outline.CurrentVertex()));
                if (zoomed)
                    program.main().zoom().zoomTo(ZoomLevels::OneToOne, {0, 0});
                continue;
            }
            const QString wrong = viewsAgainstDocument(program);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(actions.left(i + 1), wrong)));
            if (zoomed) {
                program.main().zoom().zoomTo(ZoomLevels::OneToOne, {0, 0});
                const QString back = viewsAgainstDocument(program);
                QVERIFY2(back.isEmpty(), qPrintable(QStringLiteral("after %1, back at 1:1: %2").arg(actions.left(i + 1), back)));
            }
        }
    }

    // Undo and Redo can be given exactly while there is a step to take, whatever edit or
    // refusal came before; a click that moves nothing is no step.
    void undoAndRedoAreEnabledByTheHistory()
    {
        RunningProgram program;
        const Actions &actions = *program.main().actions();
        const auto enabled = [&actions] { return std::pair(actions.undo->isEnabled(), actions.redo->isEnabled()); };
        QCOMPARE(enabled(), std::pair(false, false));
        program.clickCanvasAt({20, 30});
        QCOMPARE(enabled(), std::pair(true, false));
        actions.undo->trigger();
        QCOMPARE(enabled(), std::pair(false, true));
        program.clickCanvasAt({0, 0}); // where vertex 0 now is: no edit
        QCOMPARE(enabled(), std::pair(false, true));
        actions.redo->trigger();
        QCOMPARE(enabled(), std::pair(true, false));
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        actions.undo->trigger();
        QCOMPARE(enabled(), std::pair(true, true));
        program.clickCanvasAt({40, 50}); // a new edit ends the redo
        QCOMPARE(enabled(), std::pair(true, false));
    }

    // With nothing to undo the keys still belong to the outline: the text box keeps what was
    // typed into it.
    void theKeysNeverUndoTheTyping()
    {
        RunningProgram program;
        QLineEdit *box = program.tools().txtVertices;
        program.tools().activateWindow();
        QTRY_VERIFY(program.tools().isActiveWindow());
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("00"));
        QCOMPARE(box->text(), QStringLiteral("00"));
        QVERIFY(!program.main().actions()->undo->isEnabled());
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("00"));
    }

private:
    QTemporaryDir folder_;
};

int main(int argc, char *argv[])
{
    return quorvaneTestMain<OutlineViewsTest>(argc, argv);
}

#include "test_outline_views.moc"
