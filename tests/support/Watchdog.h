// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs an action that releases a blocked call, unless stop() comes within ten seconds: a test of
// something that must not wait then fails instead of hanging.
class Watchdog
{
public:
    explicit Watchdog(std::function<void()> release)
        : thread_([this, release = std::move(release)] {
              std::unique_lock lock(mutex_);
              if (!over_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
                  fired_ = true;
                  release();
              }
          })
    {
    }
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // Whether the call had to be released.
    bool stop()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        over_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable over_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};
