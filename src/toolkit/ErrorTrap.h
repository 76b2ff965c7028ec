// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/MessageBox.h"
#include "platform/ToolkitError.h"

#include <QLoggingCategory>
#include <QString>

#include <exception>

class QWidget;

// The exact cause of a file command's failure, which the user's box never shows. Silent
// unless asked for: QT_LOGGING_RULES="quorvane.files.debug=true".
Q_DECLARE_LOGGING_CATEGORY(filesLog)

// Where every failure of a file command goes: a cancelled dialog ends the command silently;
// any other failure shows the command's one fixed message, with no cause and no retry, and
// its cause goes to the files log.
template <typename Command>
void trapErrors(QWidget *parent, const QString &failureMessage, Command &&command) noexcept
{
    try {
        command();
        return;
    } catch (const ToolkitError &error) {
        if (error.number == ToolkitErrorNumber::DialogCancelled)
            return;
        qCDebug(filesLog, "%s: %s (error %d)", qUtf8Printable(failureMessage), error.what(), error.number);
    } catch (const std::exception &error) {
        qCDebug(filesLog, "%s: %s", qUtf8Printable(failureMessage), error.what());
    }
    MsgBox(parent, failureMessage, MsgBoxIcon::Critical, QStringLiteral("Error"));
}
