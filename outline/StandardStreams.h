// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Standard output and error as a script relies on them: every write, the flush and the close
// are checked, so that a full disk, a closed pipe or /dev/full is an error and not a cut-off
// answer with exit status 0.

struct OutputError {
    QString message;
};

// Before anything is opened: a standard stream that is closed gets a stand-in that refuses
// writes (and reads nothing), so that no file the tool opens takes its number and receives
// what was meant for the terminal.
void guardStandardStreams();

// Throws OutputError once a write fails.
void writeStandardOutput(QByteArrayView bytes);

// Flushes and closes standard output; the reason when that fails.
std::optional<QString> closeStandardOutput();

// "quorvane-outline: message" and a line end on standard error; false when it cannot be written.
bool printError(const QString &message);
// Flushes and closes standard error; false when that fails.
bool closeStandardError();
