// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// A file name as the system gave it: bytes on POSIX systems, where a name need not be UTF-8,
// and UTF-16 on Windows, where the narrow code page cannot spell every name.
#ifdef Q_OS_WIN
using NativeName = QString;
#else
using NativeName = QByteArray;
#endif

// The process's arguments after the program's name, as the system gave them.
QList<NativeName> nativeArguments(int argc, char *argv[]);

// For messages and reports: the name as text, a byte that is no UTF-8 shown as U+FFFD.
QString displayName(const NativeName &name);

// A name that Qt's file classes, which take QString, reach the file by. Qt spells names in
// UTF-8 on POSIX systems, so a name with other bytes is reached through a symbolic link to it
// in a private temporary folder, which lasts as long as this object. What a link leads to is
// what the program's file seams act on: the file it points at, or, for a new file, its name.
class QtFileName
{
public:
    explicit QtFileName(const NativeName &name);
    ~QtFileName();
    QtFileName(const QtFileName &) = delete;
    QtFileName &operator=(const QtFileName &) = delete;

    const QString &path() const { return path_; }
    // Whether path() is a link that goes with this object, and so no name to keep.
    bool linked() const { return bool(linkFolder_); }

private:
    std::unique_ptr<QTemporaryDir> linkFolder_;
    QString path_;
};
