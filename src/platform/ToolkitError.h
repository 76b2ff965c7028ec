// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// A failure of a toolkit operation, told apart by its number alone. Its message is the exact
// cause, the system's own words included, for the files log (toolkit/ErrorTrap.h) and the
// companion tool; the user's box never shows it.
class ToolkitError : public std::runtime_error
{
public:
    ToolkitError(int number, const std::string &what) : std::runtime_error(what), number(number) {}

    const int number;
};

namespace ToolkitErrorNumber {
inline constexpr int DialogCancelled = 32755;
inline constexpr int InvalidPicture = 481;
inline constexpr int FileAccess = 75;
inline constexpr int InvalidFileFormat = 321;
} // namespace ToolkitErrorNumber
