// SPDX-License-Identifier: MIT
#include "toolkit/ProgressWait.h"

#include "platform/ToolkitError.h"
#include "toolkit/SettledHiding.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr auto QuietWait = std::chrono::milliseconds(500);

// While it lives, the caller's busy cursor shows over the windows the dialog blocks, and the
// dialog's own Cancel takes the usual pointer. Qt puts an override cursor on every window
// alike, the dialog's too: it is lifted, and set on each of the other windows instead.
class BusyBesideDialog
{
public:
    explicit BusyBesideDialog(const QWidget &dialog)
    {
        while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
            overrides_.push_back(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
        if (overrides_.empty())
            return;
        // Blocked by the dialog, these windows take no pointer events that would set theirs
        // again.
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window == dialog.windowHandle())
                continue;
            windows_.emplace_back(window, window->cursor());
            window->setCursor(overrides_.front());
        }
    }
    ~BusyBesideDialog()
    {
        for (const auto &[window, cursor] : windows_)
            if (window)
                window->setCursor(cursor);
        for (auto cursor = overrides_.rbegin(); cursor != overrides_.rend(); ++cursor)
            QGuiApplication::setOverrideCursor(*cursor);
    }
    BusyBesideDialog(const BusyBesideDialog &) = delete;
    BusyBesideDialog &operator=(const BusyBesideDialog &) = delete;

private:
    std::vector<QCursor> overrides_;
    std::vector<std::pair<QPointer<QWindow>, QCursor>> windows_;
};

} // namespace

void runShowingProgress(QWidget *over, const QString &label, const std::function<void(const std::stop_token &)> &work)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    // Lives on this thread: the worker's last act is a call queued to it, which ends the wait.
    QObject waiter;
    QPointer<QEventLoop> loop;

    std::jthread worker([&](std::stop_token stop) {
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
        QMetaObject::invokeMethod(&waiter, [&loop] { if (loop) loop->quit(); }, Qt::QueuedConnection);
    });

    bool quick;
    {
        std::unique_lock lock(mutex);
        quick = ended.wait_for(lock, QuietWait, [&done] { return done; });
    }
    bool cancelled = false;
    if (!quick) {
        SettledHiding<QProgressDialog> dialog(over);
        dialog.setLabelText(label);
        dialog.setRange(0, 0);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QEventLoop waiting;
        loop = &waiting;
        QObject::connect(&dialog, &QProgressDialog::canceled, &waiting, [&] {
            cancelled = true;
            worker.request_stop();
            waiting.quit();
        });
        dialog.show();
        {
            // Once shown, when the dialog has a window to tell from the others; ended before it
            // hides, so that no window is without the busy cursor meanwhile.
            const BusyBesideDialog busy(dialog);
            bool finished;
            {
                const std::lock_guard lock(mutex);
                finished = done;
            }
            if (!finished)
                waiting.exec();
        }
        dialog.hide();
        loop = nullptr;
    }
    // The work polls its stop token between rows and blocks of the file: it ends soon.
    worker.join();
    if (cancelled)
        throw ToolkitError(ToolkitErrorNumber::DialogCancelled, "the wait was cancelled");
    if (failure)
        std::rethrow_exception(failure);
}
