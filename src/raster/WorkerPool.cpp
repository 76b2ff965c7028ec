// SPDX-License-Identifier: MIT
#include "raster/WorkerPool.h"

#include <algorithm>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// The cores that this process may use: under taskset or a container's limit that is fewer than
// the machine has, which std::thread::hardware_concurrency does not see.
int usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    // hardware_concurrency may return 0 when the count is unknown, so the result is raised to at
    // least 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

WorkerPool &WorkerPool::shared()
{
    static WorkerPool pool(std::min(usableCores(), 32));
    return pool;
}

WorkerPool::WorkerPool(int threads)
{
    // Counting starts at 1 because the thread that calls run() takes parts too: threads = 4 starts
    // three workers, and 1 or less starts none.
    for (int i = 1; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        // Set under the mutex, so that a worker between testing its condition and going to sleep
        // cannot miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &worker : workers_)
        worker.join();
}

void WorkerPool::run(int parts, const std::function<void(int)> &part)
{
    if (parts <= 0)
        return;
    if (workers_.empty() || parts == 1) {
        for (int i = 0; i < parts; ++i)
            part(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Only the address is kept: it stays valid because run() does not return before the last
        // part has ended.
        part_ = &part;
        parts_ = parts;
        nextPart_ = 0;
        unfinished_ = parts;
        failure_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    takeParts();
    std::unique_lock lock(mutex_);
    // No parts left to hand out does not mean that all have ended: a worker may still be inside
    // its last one.
    done_.wait(lock, [this] { return unfinished_ == 0; });
    part_ = nullptr;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::work()
{
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            // A worker that wakes after the job has ended finds part_ null in takeParts() and goes
            // back to waiting.
            seen = generation_;
        }
        takeParts();
    }
}

void WorkerPool::takeParts()
{
    for (;;) {
        int index;
        const std::function<void(int)> *part;
        {
            // The lock covers only the claim of an index, so the parts themselves run in parallel.
            std::lock_guard lock(mutex_);
            if (!part_ || nextPart_ >= parts_)
                return;
            index = nextPart_++;
            part = part_;
        }
        std::exception_ptr failure;
        try {
            (*part)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !failure_)
            failure_ = failure;
        // A part that threw is counted as well, or run() would wait forever.
        if (--unfinished_ == 0)
            done_.notify_all();
    }
}
