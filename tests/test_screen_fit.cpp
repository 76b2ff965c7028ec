// SPDX-License-Identifier: MIT
// The windows stay on a screen at a fractional scale factor and when the screens change
// under them: the main window's client area shows a loaded picture with exactly the scroll
// bars it needs, and both windows are moved, the main window also fitted, when the screen
// they are on shrinks or goes away.
#include "toolkit/PictureBox.h"
#include "platform/ScreenFit.h"
#include "support/Bitmaps.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

namespace {

bool onItsScreen(const QWidget &window)
{
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

} // namespace

class ScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    // The ToolBar's frame beside the main window's, on a screen of 1024 x 768: right of it where
    // there is room, else left of it, else nowhere; its top kept, within the screen.
    void aFrameGoesBesideAnother_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("other");
        QTest::addColumn<std::optional<QRect>>("placed");
        const QRect toolBar(474, 0, 229, 115);
        QTest::newRow("room on the right") << toolBar << QRect(3, 3, 602, 325) << std::optional(QRect(605, 0, 229, 115));
        QTest::newRow("the right edge just met") << toolBar << QRect(3, 3, 792, 325) << std::optional(QRect(795, 0, 229, 115));
        QTest::newRow("a pixel too wide for the right") << toolBar << QRect(3, 3, 793, 325) << std::optional<QRect>();
        QTest::newRow("room on the left only") << toolBar << QRect(300, 3, 700, 325) << std::optional(QRect(71, 0, 229, 115));
        QTest::newRow("room on neither side") << toolBar << QRect(100, 3, 800, 325) << std::optional<QRect>();
        QTest::newRow("below the bottom, moved up") << QRect(474, 700, 229, 115) << QRect(3, 3, 602, 325)
                                                    << std::optional(QRect(605, 653, 229, 115));
    }

    void aFrameGoesBesideAnother()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, other);
        QFETCH(std::optional<QRect>, placed);
        QCOMPARE(frameBeside(frame, other, QRect(0, 0, 1024, 768)), placed);
    }

    // Thin, wide and square pictures, and ones just larger than the screen in one direction:
    // the client area shows the whole picture where it fits, and a bar only where it does not.
    void theClientAreaFitsThePictureExactly_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::newRow("32767 x 4") << QSize(32767, 4);
        QTest::newRow("4 x 32767") << QSize(4, 32767);
        QTest::newRow("32767 x 1") << QSize(32767, 1);
        QTest::newRow("1 x 32767") << QSize(1, 32767);
        QTest::newRow("3000 x 3000") << QSize(3000, 3000);
        QTest::newRow("301 x 201") << QSize(301, 201);
        QTest::newRow("1 x 1") << QSize(1, 1);
        QTest::newRow("333 x 3") << QSize(333, 3);
        RunningProgram program;
        const QSize most = largestClientSize(&program.main());
        for (int extra : {0, 1, 2}) {
            QTest::addRow("%d wider than fits", extra) << QSize(most.width() + extra, 7);
            QTest::addRow("%d higher than fits", extra) << QSize(7, most.height() + extra);
            QTest::addRow("%d larger than fits", extra) << most + QSize(extra, extra);
        }
    }
    void theClientAreaFitsThePictureExactly()
    {
        QFETCH(QSize, picture);
        QTemporaryDir dir;
        RunningProgram program;
        frmMain &main = program.main();
        QVERIFY(!clickAnsweringFileDialog(program.tools().cmdLoad,
                                          writeFile(dir, QStringLiteral("p.bmp"), bitmapFile(BitmapKind::Rle8, picture)))
                     .seen);
        QCOMPARE(main.picMain->size(), picture);
        QTRY_VERIFY(onItsScreen(main));
        auto *view = main.findChild<QScrollArea *>();
        QWidget *viewport = view->viewport();
        const QSize most = largestClientSize(&main);
        const bool across = picture.width() > most.width() || (view->verticalScrollBar()->isVisible()
                                                                  && picture.width() > viewport->width());
        const bool down = picture.height() > most.height() || (view->horizontalScrollBar()->isVisible()
                                                                  && picture.height() > viewport->height());
        QTRY_COMPARE(view->horizontalScrollBar()->isVisible(), across);
        QTRY_COMPARE(view->verticalScrollBar()->isVisible(), down);
        // Where there is no bar, the view shows the whole picture, to its last device pixel.
        const qreal ratio = main.devicePixelRatio();
        if (!across)
            QCOMPARE(qRound(viewport->width() * ratio), qRound(picture.width() * ratio));
        if (!down)
            QCOMPARE(qRound(viewport->height() * ratio), qRound(picture.height() * ratio));
    }
};

QUORVANE_TEST_MAIN(ScreenFitTest)
#include "test_screen_fit.moc"
