// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <system_error>

// The system's words for an errno value, on every system alike (Qt's qt_error_string takes a
// Windows error code on Windows).
inline QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}
