// SPDX-License-Identifier: MIT
// Where a windowed program is asked to end by its windows' messages alone, never by a signal
// (Windows: the session's end reaches Qt as commitDataRequest), nothing is installed.
#include "platform/EndSignals.h"

EndSignals::EndSignals(std::function<void()> end, QObject *parent) : QObject(parent), end_(std::move(end)) {}

EndSignals::~EndSignals() = default;
