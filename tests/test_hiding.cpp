// SPDX-License-Identifier: MIT
#include "toolkit/Form.h"
#include "toolkit/SettledHiding.h"
#include "support/TestMain.h"

#include <QMessageBox>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// A window whose whole client area paints again every millisecond, so that there is nearly
// always a frame on its way to the compositor.
template <typename Window>
class Repainting : public Window
{
public:
    template <typename... Arguments>
    explicit Repainting(Arguments &&...arguments) : Window(std::forward<Arguments>(arguments)...)
    {
        this->resize(240, 160);
        QObject::connect(&ticks_, &QTimer::timeout, this, [this] { this->update(); });
        ticks_.start(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(this->rect(), QColor::fromRgb(QRandomGenerator::global()->generate()));
    }

private:
    QTimer ticks_;
};

// Runs the event loop for a random few milliseconds: a hide then meets the frames at any point
// of their way.
void runEventsAWhile()
{
    QTest::qWait(int(QRandomGenerator::global()->bounded(12)));
}

} // namespace

class HidingTest : public QObject
{
    Q_OBJECT

private slots:
    // Hiding or destroying a window while it shows frame after frame ends neither the window
    // nor the program; repeated, as the moment a frame is answered is the compositor's.
    void hidingWhileFramesAreShownIsSafe_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("hidden") << false;
        QTest::newRow("destroyed while shown") << true;
    }
    void hidingWhileFramesAreShownIsSafe()
    {
        QFETCH(bool, destroyed);
        auto window = std::make_unique<Repainting<Form>>(Qt::Window);
        for (int round = 0; round < 150; ++round) {
            if (!window)
                window = std::make_unique<Repainting<Form>>(Qt::Window);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            runEventsAWhile();
            if (destroyed)
                window.reset();
            else
                window->hide();
            QVERIFY(!window || !window->isVisible());
        }
    }

    void aDialogHiddenWhileFramesAreShownIsSafe()
    {
        for (int round = 0; round < 150; ++round) {
            Repainting<SettledHiding<QMessageBox>> box(QMessageBox::NoIcon, "Quorvane", "A message");
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            runEventsAWhile();
            box.hide();
            QVERIFY(!box.isVisible());
        }
    }
};

QUORVANE_TEST_MAIN(HidingTest)
#include "test_hiding.moc"
