// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ToolkitError.h"

#include <QString>

// A load's failure as the files log gives it: the path, then the cause, and where writes of
// the file in place never ended, the copies of its old bytes they left (platform/SafeSave.h),
// to be put back.
ToolkitError loadFailure(const QString &path, const ToolkitError &cause);

// Runs a step of loading the file at `path`, its failures made loadFailure's. A stopped load
// ends as it is.
template <typename Step>
decltype(auto) loadingFile(const QString &path, Step &&step)
{
    try {
        return step();
    } catch (const ToolkitError &error) {
        if (error.number == ToolkitErrorNumber::DialogCancelled)
            throw;
        throw loadFailure(path, error);
    }
}
