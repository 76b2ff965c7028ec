// SPDX-License-Identifier: MIT
#include "platform/RegularFile.h"

#include "platform/ToolkitError.h"

#include <QFile>
#include <QFileInfo>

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

void openRegularFile(QFile &file, const QString &path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer; O_NOCTTY keeps a terminal
    // from becoming ours. What is opened is then checked, not the name, which could change.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        refuse("cannot open the file");
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        refuse("not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse("cannot open the file");
    }
}

#else

// Elsewhere the name is checked before it is opened.
void openRegularFile(QFile &file, const QString &path)
{
    if (!QFileInfo(path).isFile())
        refuse("not a regular file");
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        refuse("cannot open the file");
}

#endif
