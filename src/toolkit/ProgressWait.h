// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

class QWidget;

// Runs work on a thread of its own while the caller waits for it, so that the caller stays one
// synchronous step of its handler. Work still running after half a second shows a modal
// progress dialog with Cancel over `over`; Cancel asks the work to stop through its stop token,
// waits for it to end, and throws the cancelled dialog's ToolkitError. Whatever the work throws
// is thrown here, on the caller's thread.
void runShowingProgress(QWidget *over, const QString &label, const std::function<void(const std::stop_token &)> &work);

template <typename Work>
auto waitShowingProgress(QWidget *over, const QString &label, Work &&work)
{
    std::optional<decltype(work(std::stop_token()))> result;
    runShowingProgress(over, label, [&](const std::stop_token &stop) { result.emplace(work(stop)); });
    return std::move(*result);
}
