// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that help the user-interface thread with one job at a time: run() hands out the
// parts of a job to them and to the caller, and returns only when every part is done, so a
// handler that uses it is as synchronous as one that does not.
class WorkerPool
{
public:
    // One thread for each core this process may run on, the caller's among them.
    static WorkerPool &shared();

    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int threads() const { return int(workers_.size()) + 1; }

    // Calls part(0) .. part(parts - 1), each once, in no particular order and on any of the
    // threads. An exception from a part is thrown here once all parts have ended.
    void run(int parts, const std::function<void(int)> &part);

private:
    void work();
    void takeParts();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)> *part_ = nullptr;
    int parts_ = 0;
    int nextPart_ = 0;
    int unfinished_ = 0;
    unsigned generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};
