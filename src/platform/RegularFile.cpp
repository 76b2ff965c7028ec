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

// A descriptor opened but refused: closed, with the errno of the refusal kept for callers that
// word it themselves.
[[noreturn]] void closeAndFail(int fd, const char *what, int error)
{
    ::close(fd);
    errno = error;
    failFileAccess(what, error);
}

[[noreturn]] void closeAndRefuseKind(int fd, mode_t mode)
{
    ::close(fd);
    if (S_ISDIR(mode))
        failFileAccess("not a regular file", EISDIR);
    if (S_ISFIFO(mode))
        refuse("not a regular file: a named pipe");
    if (S_ISSOCK(mode))
        refuse("not a regular file: a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        refuse("not a regular file: a device");
    refuse("not a regular file");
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
        closeAndFail(fd, "cannot open the file", errno);
    if (!S_ISREG(status.st_mode))
        closeAndRefuseKind(fd, status.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        closeAndFail(fd, "cannot open the file", errno);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failFileAccess("cannot open the file", file.errorString().toStdString());
    }
}

#else

// Elsewhere the name is checked before it is opened; a name that is not there is left to the
// open, which says why.
void openRegularFile(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        refuse("not a regular file: a folder");
    if (info.exists() && !info.isFile())
        refuse("not a regular file");
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        failFileAccess("cannot open the file", file.errorString().toStdString());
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
