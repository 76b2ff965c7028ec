// SPDX-License-Identifier: MIT
#include "platform/RegularFile.h"

#include "platform/ToolkitError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::FileAccess, why);
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

// A descriptor opened but refused, closed.
[[noreturn]] void closeAndFail(int fd, const char *what)
{
    const int error = errno;
    ::close(fd);
    failFileAccess(what, error);
}

} // namespace

void openRegularFile(QFile &file, const QString &path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer; O_NOCTTY keeps a terminal
    // from becoming ours. What is opened is then checked, not the name, which could change.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failFileAccess("cannot open the file", errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        closeAndFail(fd, "cannot open the file");
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(status.st_mode))
            failFileAccess("not a regular file", EISDIR);
        refuse("not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        closeAndFail(fd, "cannot open the file");
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failFileAccess("cannot open the file", file.errorString().toStdString());
    }
}

bool openAgain(QFile &again, const QFile &file)
{
#ifdef Q_OS_LINUX
    // The link of the descriptor opens the file it has, whatever its name is now.
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file.handle());
    const int fd = ::open(link.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat first {}, second {};
    if (::fstat(file.handle(), &first) != 0 || ::fstat(fd, &second) != 0 || first.st_dev != second.st_dev
        || first.st_ino != second.st_ino || !again.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    Q_UNUSED(again);
    Q_UNUSED(file);
    return false;
#endif
}

#else

// Elsewhere the name is checked before it is opened, and worded as on POSIX systems.
void openRegularFile(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        failFileAccess("cannot open the file", ENOENT);
    if (info.isDir())
        failFileAccess("not a regular file", EISDIR);
    if (!info.isFile())
        refuse("not a regular file");
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        failFileAccess("cannot open the file", file.errorString().toStdString());
}

bool openAgain(QFile &, const QFile &)
{
    return false;
}

#endif

qint64 readFromFile(QFile &file, char *to, qint64 count)
{
    const qint64 got = file.read(to, count);
    if (got < 0)
        failFileAccess("cannot read the file", file.errorString().toStdString());
    return got;
}

void seekInFile(QFile &file, qint64 at)
{
    if (!file.seek(at))
        failFileAccess("cannot read the file", file.errorString().toStdString());
}
