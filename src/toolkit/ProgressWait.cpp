// SPDX-License-Identifier: MIT
#include "toolkit/ProgressWait.h"

#include "platform/ToolkitError.h"
#include "toolkit/SettledHiding.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

constexpr auto QuietWait = std::chrono::milliseconds(500);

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
        // The dialog's own button takes the pointer, not the busy cursor over the windows.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        dialog.show();
        bool finished;
        {
            const std::lock_guard lock(mutex);
            finished = done;
        }
        if (!finished)
            waiting.exec();
        dialog.hide();
        QGuiApplication::restoreOverrideCursor();
        loop = nullptr;
    }
    // The work polls its stop token between rows and blocks of the file: it ends soon.
    worker.join();
    if (cancelled)
        throw ToolkitError(ToolkitErrorNumber::DialogCancelled, "the wait was cancelled");
    if (failure)
        std::rethrow_exception(failure);
}
