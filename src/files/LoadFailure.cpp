// SPDX-License-Identifier: MIT
#include "files/LoadFailure.h"

#include "platform/SafeSave.h"

// Puts the path before the cause's text and keeps the cause's number, so that callers can still
// tell kinds of failure apart.
ToolkitError loadFailure(const QString &path, const ToolkitError &cause)
{
    std::string message = path.toStdString() + ": " + cause.what();
    const QStringList copies = copiesOfOldBytes(path);
    if (!copies.isEmpty())
        message += "; a save that never ended left its old bytes in " + copies.join(QStringLiteral(", ")).toStdString();
    return ToolkitError(cause.number, message);
}
