// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QFile;

// Opens a file for reading only when it is a regular file. A named pipe, a socket, a device or a
// folder is refused at once: nothing here waits for a writer or for data that may never come.
// The file is opened unbuffered, for readers that fetch large blocks of their own.
// Throws ToolkitError (file access) on refusal or failure.
void openRegularFile(QFile &file, const QString &path);
