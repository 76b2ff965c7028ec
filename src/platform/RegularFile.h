// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QFile;

// Opens a file for reading only when it is a regular file. A named pipe, a socket, a device or a
// folder is refused at once: nothing here waits for a writer or for data that may never come.
// The file is opened unbuffered, for readers that fetch large blocks of their own.
// Throws ToolkitError (file access) on refusal or failure, the system's reason included.
void openRegularFile(QFile &file, const QString &path);

// Opens the file that `file` has open once more, with a position of its own, for a second reader
// beside the first: the same file even where its name has since gone to another. False where
// the system gives no way to (then nothing is opened).
bool openAgain(QFile &again, const QFile &file);

// Reads up to `count` bytes from the file's position: fewer only where the file ends, 0 at its
// end. A failed read is never taken for the end: it throws ToolkitError (file access) with the
// system's reason.
qint64 readFromFile(QFile &file, char *to, qint64 count);

// Moves to a position of the file; throws as readFromFile does.
void seekInFile(QFile &file, qint64 at);
