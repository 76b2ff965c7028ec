// SPDX-License-Identifier: MIT
// The screens change under the running program, as the offscreen platform lets a test change
// them: when a screen's area shrinks, or the screen a window is on goes away, both windows
// come back onto a screen, and the main window is fitted as a load fits it.
#include "platform/ScreenFit.h"
#include "toolkit/PictureBox.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace {

QJsonObject screen(const char *name, QRect area)
{
    return {{"name", name}, {"x", area.x()}, {"y", area.y()}, {"width", area.width()},
            {"height", area.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
}

// Gives the offscreen platform these screens, each identified by its name.
bool setScreens(std::initializer_list<QJsonObject> screens)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    const auto set = reinterpret_cast<SetConfiguration>(
        native ? native->nativeResourceForIntegration("setConfiguration") : nullptr);
    if (!set)
        return false;
    QJsonArray list;
    for (const QJsonObject &s : screens)
        list.append(s);
    set(QJsonObject{{"screens", list}, {"windowFrameMargins", true}}, native);
    return true;
}

bool onAScreen(const QWidget &window)
{
    const QScreen *screen = window.screen();
    return screen && screen->availableGeometry().contains(window.frameGeometry());
}

} // namespace

class ScreenChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!setScreens({screen("first", {0, 0, 1280, 1024})}))
            QSKIP("only the offscreen platform lets a test change the screens");
    }

    // The main window showed the whole picture; on the smaller screen it shows what fits, with
    // the bars that the rest needs, exactly as a load there would fit it.
    void aShrinkingScreenTakesBothWindowsAlong_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("shrunk");
        QTest::newRow("narrower and lower") << QSize(1100, 900) << QRect(0, 0, 800, 600);
        QTest::newRow("narrower only") << QSize(1100, 300) << QRect(0, 0, 800, 1024);
        QTest::newRow("lower only, moved") << QSize(300, 900) << QRect(200, 100, 1080, 500);
    }
    void aShrinkingScreenTakesBothWindowsAlong()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, shrunk);
        RunningProgram program;
        frmMain &main = program.main();
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::white);
        main.picMain->SetPicture(image);
        main.setClientSize(picture);
        program.tools().move(1280 - program.tools().frameGeometry().width(), 0);
        QTRY_COMPARE(main.size(), picture);

        setScreens({screen("first", shrunk)});
        QTRY_COMPARE(main.screen()->availableGeometry(), shrunk);
        QTRY_VERIFY(onAScreen(main));
        QTRY_VERIFY(onAScreen(program.tools()));
        QTRY_COMPARE(main.size(), main.clientSizeShowingCanvas());
        QVERIFY(main.width() < picture.width() || main.height() < picture.height());
    }

    void windowsOfAScreenThatGoesAwayComeBack()
    {
        setScreens({screen("first", {0, 0, 1024, 768}), screen("second", {1024, 0, 1024, 768})});
        RunningProgram program;
        program.main().move(1200, 100);
        program.tools().move(1700, 50);
        QTRY_COMPARE(program.main().screen()->name(), QStringLiteral("second"));
        QTRY_COMPARE(program.tools().screen()->name(), QStringLiteral("second"));

        setScreens({screen("first", {0, 0, 1024, 768})});
        QTRY_COMPARE(QGuiApplication::screens().size(), 1);
        QTRY_VERIFY(onAScreen(program.main()));
        QTRY_VERIFY(onAScreen(program.tools()));
        QCOMPARE(program.main().screen()->name(), QStringLiteral("first"));
    }
};

QUORVANE_TEST_MAIN(ScreenChangesTest)
#include "test_screen_changes.moc"
