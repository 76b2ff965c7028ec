// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeName.h"

#include <QList>
#include <QString>

#include <map>
#include <mutex>
#include <string>

// What --each may write beside its inputs. A file already there is kept unless the user asks
// for it to be replaced (--force): it may be an outline refined by hand since it was traced.
// Two inputs never write one file, and a file given as an input is never written, not even
// with --force. Names are told apart as the system tells files apart: "a.txt", "./a.txt", a
// link to it (even one that leads to no file yet) and, on POSIX systems, a hard link to it
// are one file.
class EachOutputs
{
public:
    // The result of inputs[k] goes to outputs[k]. Throws UsageError for `command`, before
    // anything is written, when two inputs share an output or an output is an input.
    EachOutputs(const QString &command, const QList<NativeName> &inputs, const QList<NativeName> &outputs, bool force);

    // Before input k writes `files` (its output and any further ones): throws Unusable, with
    // nothing claimed, when one exists and --force was not given, is an input, or is another
    // input's. From any thread.
    void claim(qsizetype input, const QList<NativeName> &files);

private:
    struct Owner {
        qsizetype input = 0;
        bool read = false; // the input itself, not its output
    };
    const QList<NativeName> &inputs_;
    bool force_;
    std::mutex mutex_;
    std::map<std::string, Owner> owners_;
};
