// SPDX-License-Identifier: MIT
#include "platform/NativeName.h"

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#else
#include <climits>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

QList<NativeName> nativeArguments(int, char *[])
{
    // The wide command line: argv holds the arguments in the code page, with '?' for what it
    // cannot spell.
    int count = 0;
    LPWSTR *wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    QList<NativeName> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments << QString::fromWCharArray(wide[i]);
    ::LocalFree(wide);
    return arguments;
}

QString displayName(const NativeName &name)
{
    return name;
}

QtFileName::QtFileName(const NativeName &name) : path_(name) {}

#else

QList<NativeName> nativeArguments(int argc, char *argv[])
{
    QList<NativeName> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

QString displayName(const NativeName &name)
{
    return QString::fromUtf8(name);
}

QtFileName::QtFileName(const NativeName &name) : path_(QFile::decodeName(name))
{
    if (QFile::encodeName(path_) == name)
        return;
    // Never the name with U+FFFD in it, which could be another file: where no link can be
    // made, an empty name, which opens nothing.
    path_.clear();
    QByteArray target = name;
    if (!target.startsWith('/')) {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder))
            return;
        target = QByteArray(folder) + '/' + name;
    }
    linkFolder_ = std::make_unique<QTemporaryDir>();
    const QString link = linkFolder_->filePath(QStringLiteral("file"));
    if (linkFolder_->isValid() && ::symlink(target.constData(), QFile::encodeName(link).constData()) == 0)
        path_ = link;
}

#endif

QtFileName::~QtFileName() = default;
