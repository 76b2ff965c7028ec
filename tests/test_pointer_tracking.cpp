// SPDX-License-Identifier: MIT
// Pointer movement over the canvas must cost nothing but the tracking: no repaint and no
// allocation. Every allocation on the user-interface thread is counted (Qt's Wayland plugin
// reads the compositor on a thread of its own, which allocates when it pleases). Qt's own
// delivery of a move, QApplication::notify, allocates once per event when it stamps the
// event's time; what is counted here is what the canvas and the handler do with the event.
#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"

#include <QMouseEvent>

#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
// Set on the thread that counts; other threads' allocations are not the handler's.
thread_local bool countingThread = false;

// A repaint is posted twice over: the canvas's gathered update, then Qt's request to paint.
// Three rounds of delivering what is posted show every repaint the moves asked for.
void deliverPostedEvents()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace

void *operator new(std::size_t size)
{
    if (countingThread)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

class PointerTrackingTest : public QObject
{
    Q_OBJECT

private slots:
    void movementNeitherRepaintsNorAllocates()
    {
        countingThread = true;
        RunningProgram program;
        PictureBox *canvas = program.main().picMain;
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest;
                return false;
            }
        } counter;
        canvas->installEventFilter(&counter);
        program.main().installEventFilter(&counter);
        // The click's repaint comes and goes before the count starts.
        program.clickCanvasAt({5, 5});
        QTRY_VERIFY(counter.paints > 0);
        deliverPostedEvents();
        counter.paints = 0;

        // The events are made first: what is counted is what the program does with them.
        std::vector<std::unique_ptr<QMouseEvent>> moves;
        for (int i = 0; i < 1000; ++i) {
            const QPointF at(i % 300 + 0.5, i % 190 + 0.25);
            moves.push_back(std::make_unique<QMouseEvent>(QEvent::MouseMove, at, canvas->mapToGlobal(at),
                                                          Qt::NoButton, i % 2 ? Qt::LeftButton : Qt::NoButton,
                                                          Qt::NoModifier));
        }
        const long before = allocations.load();
        for (const auto &move : moves)
            static_cast<QObject *>(canvas)->event(move.get());
        const long allocated = allocations.load() - before;
        // And through Qt's whole delivery, for the repaints.
        for (const auto &move : moves)
            QApplication::sendEvent(canvas, move.get());
        deliverPostedEvents();

        QCOMPARE(allocated, 0L);
        QCOMPARE(counter.paints, 0);
        // The last move was to (99.5, 49.25): tracked, halves to even.
        QCOMPARE(program.main().MouseX, int16_t(100));
        QCOMPARE(program.main().MouseY, int16_t(49));
    }
};

QUORVANE_TEST_MAIN(PointerTrackingTest)
#include "test_pointer_tracking.moc"
