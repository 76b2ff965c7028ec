// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The system's requests that the program end, SIGTERM, SIGHUP and SIGINT (a service manager or
// `kill`, the terminal closed, Ctrl+C in it), turned from a death at once into `end`, called
// from the event loop while this lives, so that the program can keep what it must and quit
// cleanly. A second request ends the process as the signal would have. Windows sends a
// windowed program no such signal: there nothing is installed (EndSignalsNone.cpp).
class EndSignals : public QObject
{
public:
    EndSignals(std::function<void()> end, QObject *parent = nullptr);
    ~EndSignals() override;

private:
    void arrived();

    std::function<void()> end_;
    QSocketNotifier *notifier_ = nullptr;
    int pipe_[2] = {-1, -1};
};
