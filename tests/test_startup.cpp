// SPDX-License-Identifier: MIT
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"
#include "support/WindowSystem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

using namespace PolygonColVar;

namespace {

// Records the order in which windows are first shown.
class ShowOrder : public QObject
{
public:
    // Gets one entry for each Show event in the order of arrival, so a window shown twice is
    // listed twice and a comparison with the whole list also catches extra windows.
    QList<QString> titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast gives null for objects that are no widgets, and isWindow() leaves out child
        // controls, which get Show events of their own when their parent appears.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            titles.append(widget->windowTitle());
        // False passes the event on to its receiver; true would swallow it, and the window would
        // not handle being shown.
        return false;
    }
};

// QVERIFY returns from the function it stands in, so a refused close is recorded as a failure but
// the calling test still goes on to its next line.
void closeWindow(QWidget &window)
{
    QVERIFY(window.close());
}

} // namespace

// The tests read Outline directly and not through the program object, so it is state they share.
// Each test therefore builds its own RunningProgram before it looks at a vertex.
class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithOneUnsetVertexAndBothWindowsShown()
    {
        ShowOrder order;
        // Installed on the application, the filter sees the events of other objects too. It has to
        // be in place before RunningProgram is constructed, because both windows are shown during
        // that construction.
        qApp->installEventFilter(&order);
        RunningProgram program;
        qApp->removeEventFilter(&order);

        QCOMPARE(order.titles, (QList<QString>{"ToolBar", "Quorvane Program"}));
        QCOMPARE(program.main().windowTitle(), QStringLiteral("Quorvane Program"));
        QCOMPARE(program.tools().windowTitle(), QStringLiteral("ToolBar"));
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("0"));
        // Minimum and maximum both 0 leave the scroll bar a single position, which matches the
        // single vertex at index 0.
        QCOMPARE(program.tools().sclVerticeNum->Min(), 0);
        QCOMPARE(program.tools().sclVerticeNum->Max(), 0);
        QCOMPARE(program.tools().sclVerticeNum->Value(), 0);
        QCOMPARE(Outline.Vertices().size(), size_t(1));
        QCOMPARE(Outline.Vertices()[0].X, int16_t(0));
        QCOMPARE(Outline.Vertices()[0].Y, int16_t(0));
        // LastVertex() is an index and not a count: 0 while the list holds one vertex, 1 once a
        // second is added.
        QCOMPARE(Outline.LastVertex(), int16_t(0));
        QCOMPARE(Outline.CurrentVertex(), int16_t(0));
        QCOMPARE(program.main().MouseX, int16_t(0));
        QCOMPARE(program.main().MouseY, int16_t(0));
        QVERIFY(program.tools().isVisible());
        // Activation is up to the window system and arrives as a later event, so it is polled, and
        // only where a program may activate its windows at all.
        if (programActivatesWindows())
            QTRY_COMPARE(QApplication::activeWindow(), &program.main());
    }

    void laysOutBothWindowsInTwips()
    {
        RunningProgram program;
        frmTools &tools = program.tools();
        // The window is slightly larger than the canvas, 306 by 196 against 305 by 193, so at this
        // size no scroll bar is needed.
        QCOMPARE(program.main().size(), QSize(306, 196));
        QCOMPARE(program.main().picMain->geometry(), QRect(0, 0, 305, 193));
        QCOMPARE(tools.size(), QSize(227, 94));
        // The label is 233 wide in a window of 227, so its right end lies 6 pixels past the edge.
        // That is part of the layout checked here.
        QCOMPARE(tools.Label1->geometry(), QRect(0, 0, 233, 17));
        QCOMPARE(tools.txtVertices->geometry(), QRect(80, 32, 49, 19));
        // The scroll bar starts at x 128 while the text box ends at 80 + 49 = 129, so the two
        // overlap by one pixel.
        QCOMPARE(tools.sclVerticeNum->geometry(), QRect(128, 32, 17, 17));
        QCOMPARE(tools.cmdSave->geometry(), QRect(128, 64, 97, 25));
    }

    // The windows open where the layout puts them, where that is on the screen. On a small
    // screen the layout would put the tool window past its right edge, and on one whose area
    // starts further in both windows before it (CTest runs this on such a screen too): each
    // is moved onto it, frame included, and only where it must be.
    void bothWindowsOpenOnTheScreen()
    {
        if (!programPlacesWindows())
            QSKIP("the compositor places the windows");
        RunningProgram program;
        const QRect available = program.main().screen()->availableGeometry();
        for (QWidget *window : {static_cast<QWidget *>(&program.main()), static_cast<QWidget *>(&program.tools())}) {
            // Polled, because the frame's size and the final position are known only after the
            // window system has dealt with the window.
            QTRY_VERIFY2(available.contains(window->frameGeometry()), qPrintable(window->windowTitle()));
            const QPoint laidOut = window == &program.main() ? QPoint(4, 23) : QPoint(475, 19);
            // The laid-out point is the corner of the area inside the frame, so the frame is added
            // before asking whether it fits. With a title bar 24 high, the main window at (4, 23)
            // would start at y -1 on a screen that begins at 0, and its position is then not
            // compared.
            const QMargins frame = window->windowHandle()->frameMargins();
            if (available.contains(QRect(laidOut, window->size()).marginsAdded(frame)))
                QCOMPARE(window->geometry().topLeft(), laidOut);
        }
    }

    void framesAreAsTheWindowsNeed()
    {
        RunningProgram program;
        const Qt::WindowFlags tool = program.tools().windowFlags();
        // The window type is a value spread over several bits, so it is masked and compared whole.
        // Qt::Tool contains the Qt::Window bit, and testing that bit alone would take a tool
        // window for a main one.
        QCOMPARE(tool & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(tool & Qt::WindowCloseButtonHint);
        QVERIFY(!(tool & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(tool & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes make a widget's size fixed; the main window below must
        // differ in this.
        QCOMPARE(program.tools().minimumSize(), program.tools().maximumSize());

        frmMain &main = program.main();
        QCOMPARE(main.windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(main.minimumSize() != main.maximumSize());
    }

    // Resizing the main window moves and resizes nothing inside it; the canvas scrolls once
    // the window is smaller, and only then.
    void resizingTheMainWindowMovesNothingInside_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("down");
        QTest::newRow("larger") << QSize(500, 400) << false << false;
        QTest::newRow("as laid out") << QSize(306, 196) << false << false;
        // The other direction has room to spare, so that the bar which appears does not force the
        // second one: 300 high less a bar's height still holds the canvas's 193.
        QTest::newRow("narrower") << QSize(200, 300) << true << false;
        QTest::newRow("lower") << QSize(400, 100) << false << true;
        QTest::newRow("smaller") << QSize(100, 80) << true << true;
    }
    void resizingTheMainWindowMovesNothingInside()
    {
        QFETCH(QSize, size);
        QFETCH(bool, across);
        QFETCH(bool, down);
        RunningProgram program;
        frmMain &main = program.main();
        main.resize(size);
        // A resize is a request that the window system may carry out later, so the new size is
        // awaited before the bars are looked at.
        QTRY_COMPARE(main.size(), size);
        auto *view = main.findChild<QScrollArea *>();
        // Qt shows and hides the bars once control is back in the event loop.
        QTRY_COMPARE(view->horizontalScrollBar()->isVisible(), across);
        QTRY_COMPARE(view->verticalScrollBar()->isVisible(), down);
        // A bar may already be in the expected state before the layout has reacted, and then the
        // polls above pass at once. The wait lets a late change show itself.
        QTest::qWait(20);
        QCOMPARE(view->horizontalScrollBar()->isVisible(), across);
        QCOMPARE(main.picMain->geometry(), QRect(0, 0, 305, 193));
    }

    void everyControlHasAnAccessibleName()
    {
        RunningProgram program;
        frmTools &tools = program.tools();
        for (QPushButton *button : {tools.cmdLoad, tools.cmdSave, tools.cmdExit, tools.cmdAddVertex})
            QCOMPARE(button->accessibleName(), button->text());
        for (QLabel *label : {tools.Label1, tools.Label2})
            QCOMPARE(label->accessibleName(), label->text());
        // Neither control has a caption of its own, and both show the same index, so they share
        // the words of Label2 without its colon.
        QCOMPARE(tools.txtVertices->accessibleName(), QStringLiteral("Current Vertex"));
        QCOMPARE(tools.sclVerticeNum->accessibleName(), QStringLiteral("Current Vertex"));
        QVERIFY(!program.main().picMain->accessibleName().isEmpty());
    }

    // The captions as the layout gives them, none with an access key (no "&"), and no button
    // that Return presses: a typed index is no command.
    void toolWindowCaptionsAndNoDefaultButton()
    {
        RunningProgram program;
        frmTools &tools = program.tools();
        const std::pair<QLabel *, const char *> labels[] = {
            {tools.Label1, "Left-Click on the Image to set current vertex"},
            {tools.Label2, "Current Vertex:"}};
        for (const auto &[label, caption] : labels)
            QCOMPARE(label->text(), QString::fromLatin1(caption));
        const std::pair<QPushButton *, const char *> buttons[] = {
            {tools.cmdAddVertex, "Add New Vertex"}, {tools.cmdLoad, "Load Image"},
            {tools.cmdExit, "Exit"}, {tools.cmdSave, "Save Collision Info"}};
        // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to the spies.
        std::vector<std::unique_ptr<QSignalSpy>> clicks;
        for (const auto &[button, caption] : buttons) {
            QCOMPARE(button->text(), QString::fromLatin1(caption));
            QVERIFY2(!button->isDefault() && !button->autoDefault(), caption);
            clicks.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }
        QCOMPARE(tools.windowTitle(), QStringLiteral("ToolBar"));

        tools.activateWindow();
        // Shortcuts belong to the active window by default. Without this wait the Alt keys below
        // could go unheard, and the test would pass without having tried them.
        QVERIFY(QTest::qWaitForWindowActive(&tools));
        // The scroll bar hands its focus to a proxy, so the keys are sent to the widget that would
        // really receive them.
        for (QWidget *focus : {static_cast<QWidget *>(tools.txtVertices), tools.sclVerticeNum->focusProxy(),
                               static_cast<QWidget *>(tools.cmdAddVertex), static_cast<QWidget *>(tools.cmdLoad),
                               static_cast<QWidget *>(tools.cmdExit), static_cast<QWidget *>(tools.cmdSave)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QTest::keyClick(focus, Qt::Key_Enter);
        }
        // These are the initials of the words in the four button captions, the letters an access
        // key would most likely use.
        for (char key : {'A', 'L', 'E', 'S', 'C', 'I', 'N', 'V'})
            QTest::keyClick(&tools, key, Qt::AltModifier);
        for (const auto &spy : clicks)
            QCOMPARE(spy->count(), 0);
        QVERIFY(!program.ended());
    }

    void everyCaptionFitsItsControl()
    {
        RunningProgram program;
        frmTools &tools = program.tools();
        for (QPushButton *button : {tools.cmdLoad, tools.cmdSave, tools.cmdExit, tools.cmdAddVertex}) {
            const QFontMetrics metrics(button->font());
            // The frame is taken off on both sides: at a frame width of 2, the 97 pixels of
            // cmdSave leave 93 for its caption.
            const int bevel = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            QVERIFY2(metrics.horizontalAdvance(button->text()) <= button->width() - 2 * bevel,
                     qPrintable(button->text()));
            QVERIFY2(metrics.height() <= button->height() - 2 * bevel, qPrintable(button->text()));
        }
        const QFontMetrics labelMetrics(tools.Label2->font());
        QVERIFY(labelMetrics.horizontalAdvance(tools.Label2->text()) <= tools.Label2->width());
        // Still a size a person can read.
        QVERIFY(QFontInfo(tools.cmdSave->font()).pixelSize() >= 10);
    }

    void tabVisitsTheControlsInOrder()
    {
        RunningProgram program;
        frmTools &tools = program.tools();
        // A window keeps track of its own focus widget even while it is inactive, so the order can
        // be tested without activation too.
        if (programActivatesWindows()) {
            tools.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&tools));
        }
        tools.cmdLoad->setFocus();
        // The list ends with the button the test starts from, so the sixth Tab also proves that
        // the chain wraps round.
        const QList<QWidget *> expected{tools.cmdSave, tools.sclVerticeNum->focusProxy(), tools.txtVertices,
                                        tools.cmdExit, tools.cmdAddVertex, tools.cmdLoad};
        for (QWidget *next : expected) {
            QTest::keyClick(tools.focusWidget(), Qt::Key_Tab);
            QCOMPARE(tools.focusWidget(), next);
        }
    }

    void closingTheToolWindowFirstLeavesTheMainWindowWorking()
    {
        RunningProgram program;
        closeWindow(program.tools());
        QVERIFY(!program.ended());
        QVERIFY(program.main().isVisible());
        program.clickCanvasAt({20, 30});
        QCOMPARE(Outline.Vertices()[0].X, int16_t(20));
        QCOMPARE(Outline.Vertices()[0].Y, int16_t(30));

        closeWindow(program.main());
        QVERIFY(program.ended());
    }

    void closingTheMainWindowFirstLeavesTheToolWindowWorking()
    {
        RunningProgram program;
        program.clickCanvasAt({20, 30});
        closeWindow(program.main());
        QVERIFY(!program.ended());
        QVERIFY(program.tools().isVisible());

        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        QCOMPARE(Outline.LastVertex(), int16_t(1));
        QCOMPARE(program.tools().txtVertices->text(), QStringLiteral("1"));
        QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
        QVERIFY(program.ended());
        QVERIFY(!program.tools().isVisible());
    }

    void closingTheToolWindowLastEndsTheProgram()
    {
        RunningProgram program;
        closeWindow(program.main());
        closeWindow(program.tools());
        QVERIFY(program.ended());
    }

    void exitEndsAtOnceWithoutAQuestion()
    {
        RunningProgram program;
        program.clickCanvasAt({20, 30});
        SeenMessage seen;
        // Armed before the click, because a modal box would run its own event loop inside
        // mouseClick() and no later line could close it.
        ModalAnswer anyBox = closeNextMessage(seen);
        QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
        QVERIFY(program.ended());
        QVERIFY(!seen.seen);
        QVERIFY(!program.main().isVisible());
        QVERIFY(!program.tools().isVisible());
    }

    // Shown again through Qt's own show(), a window does not load again: the main window's
    // Form_Load would start a fresh vertex list.
    void aClosedWindowKeepsItsState()
    {
        RunningProgram program;
        program.clickCanvasAt({20, 30});
        // An empty box is a state that loading does not produce, since a fresh start shows "0"
        // there; if it is still empty afterwards, nothing was loaded again.
        program.tools().txtVertices->setText(QString());
        closeWindow(program.tools());
        program.tools().show();
        QVERIFY(program.tools().txtVertices->text().isEmpty());
        closeWindow(program.main());
        program.main().show();
        QCOMPARE(Outline.Vertices().size(), size_t(1));
        QCOMPARE(Outline.Vertices()[0].X, int16_t(20));
        // One window was open at every point, as the tool window was back before the main one
        // closed, so the program has not ended.
        QVERIFY(!program.ended());
    }
};

QUORVANE_TEST_MAIN(StartupTest)
#include "test_startup.moc"
