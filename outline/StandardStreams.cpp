// SPDX-License-Identifier: MIT
#include "StandardStreams.h"

#include "SystemReason.h"

#include <QByteArray>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Both callers that ask for a reason set errno to 0 first, so 0 here means the failing call left
// no code, for instance because the stream's error flag was already set by an earlier write.
QString reason(int error)
{
    return error ? systemReason(error) : QStringLiteral("the stream refused the bytes");
}

// True only says the stream took the bytes; they may still sit in its buffer, so the flush and the
// close have to be checked too. The error flag stays set, so after one failed write the later ones
// fail as well.
bool writeAll(std::FILE *stream, QByteArrayView bytes)
{
    return std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream) == size_t(bytes.size())
           && !std::ferror(stream);
}

} // namespace

void guardStandardStreams()
{
#ifdef Q_OS_UNIX
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened for reading only, the stand-in makes every write fail as the closed one did.
        const int standIn = ::open("/dev/null", O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
#endif
}

void writeStandardOutput(QByteArrayView bytes)
{
    errno = 0;
    if (!writeAll(stdout, bytes))
        throw OutputError{QStringLiteral("cannot write the standard output: %1").arg(reason(errno))};
}

std::optional<QString> closeStandardOutput()
{
    errno = 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    if (std::fflush(stdout) != 0 || failedBefore) {
        // Saved first, since fclose may change errno.
        const int error = errno;
        std::fclose(stdout);
        return QStringLiteral("cannot write the standard output: %1").arg(reason(error));
    }
    // Some file systems (NFS, FUSE) report a failed write only when the file is closed.
    if (std::fclose(stdout) != 0)
        return QStringLiteral("cannot write the standard output: %1").arg(reason(errno));
    return std::nullopt;
}

bool printError(const QString &message)
{
    return writeAll(stderr, (QStringLiteral("quorvane-outline: ") + message + QLatin1Char('\n')).toUtf8())
           && std::fflush(stderr) == 0;
}

bool closeStandardError()
{
    const bool failed = std::ferror(stderr) != 0;
    return std::fclose(stderr) == 0 && !failed;
}
