// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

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

// A file access that failed, with the system's words for why: "cannot open the file: No such
// file or directory".
[[noreturn]] inline void failFileAccess(const std::string &what, const std::string &systemReason)
{
    throw ToolkitError(ToolkitErrorNumber::FileAccess, what + ": " + systemReason);
}

[[noreturn]] inline void failFileAccess(const std::string &what, int error)
{
    failFileAccess(what, std::generic_category().message(error));
}
