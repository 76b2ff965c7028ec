// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

// What is wrong with a file name on Windows, whatever the folder. Decided from the name alone,
// so the rule is the same (and testable) on every system.
enum class WindowsNameProblem {
    None,
    // CON, NUL, COM1, LPT¹ and the like name a device in every folder, with any extension.
    Device,
    // Windows drops a final dot or blank: through a "\\?\" path the name is made as it is,
    // and ordinary programs can then neither open nor delete the file.
    TrailingDotOrBlank,
};

WindowsNameProblem windowsNameProblem(QStringView name);
