// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ToolkitError.h"

#include <stop_token>

// A load asked to stop ends as a cancelled dialog does: silently, with nothing changed. The
// decoders ask between rows and between blocks of the file.
[[noreturn]] inline void endStoppedLoad()
{
    throw ToolkitError(ToolkitErrorNumber::DialogCancelled, "the load was stopped");
}

inline void stopIfAsked(const std::stop_token &stop)
{
    if (stop.stop_requested())
        endStoppedLoad();
}
