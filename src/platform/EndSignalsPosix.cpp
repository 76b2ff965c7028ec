// SPDX-License-Identifier: MIT
// A signal handler may do next to nothing: it writes the signal's number into a pipe, and
// the event loop reads it there and asks the program to end (the self-pipe).
#include "platform/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Requests[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t writeEnd = -1;

void restoreDefault(int number)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

extern "C" void requested(int number)
{
    const int saved = errno;
    // Once asked, the next request is the system's own again: a program that hangs as it
    // ends can still be ended.
    for (int request : Requests)
        restoreDefault(request);
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(std::function<void()> end, QObject *parent) : QObject(parent), end_(std::move(end))
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::arrived);
    struct sigaction action {};
    action.sa_handler = requested;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int request : Requests)
        sigaction(request, &action, nullptr);
}

EndSignals::~EndSignals()
{
    if (pipe_[0] < 0)
        return;
    for (int request : Requests)
        restoreDefault(request);
    writeEnd = -1;
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void EndSignals::arrived()
{
    char bytes[16];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    end_();
}
