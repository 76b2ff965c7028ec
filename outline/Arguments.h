// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeName.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The command line, read by one table of commands and their options. Options and file names
// may come in any order; "--" ends the options, and "-" alone is a file name (standard input or
// output). A file name and an option's value keep the system's own spelling.

struct UsageError {
    QString message;
    QString command; // whose usage line goes with the message; empty for the general one
};

struct Command {
    QString name;
    QList<NativeName> files;
    QHash<QString, NativeName> options;

    bool has(const char *option) const { return options.contains(QLatin1String(option)); }
    NativeName value(const char *option) const { return options.value(QLatin1String(option)); }
    QString text(const char *option) const { return displayName(value(option)); }
};

enum class Request { Run, Help, Version };

// Help when --help or -h comes before any "--", the version when --version is the first
// argument; otherwise the command, or UsageError.
Request request(const QList<NativeName> &arguments);
Command parseCommand(const QList<NativeName> &arguments);

// The whole help text, and the usage line of one command (or of all, for an empty name).
const char *helpText();
QString usageLine(const QString &command);

// Numbers as the options take them: ASCII digits only, no sign, no blank, within the range.
std::optional<qint64> wholeNumber(const QString &text, qint64 lowest, qint64 highest);
