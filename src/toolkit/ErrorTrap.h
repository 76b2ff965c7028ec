// SPDX-License-Identifier: MIT
#pragma once

#include "toolkit/MessageBox.h"
#include "platform/ToolkitError.h"

#include <QString>

#include <exception>

class QWidget;

// Where every failure of a file command goes: a cancelled dialog ends the command silently;
// any other failure shows the command's one fixed message, with no cause and no retry.
template <typename Command>
void trapErrors(QWidget *parent, const QString &failureMessage, Command &&command) noexcept
{
    try {
        command();
        return;
    } catch (const ToolkitError &error) {
        if (error.number == ToolkitErrorNumber::DialogCancelled)
            return;
    } catch (const std::exception &) {
    }
    MsgBox(parent, failureMessage, MsgBoxIcon::Critical, QStringLiteral("Error"));
}
