// SPDX-License-Identifier: MIT
// Safe saving on POSIX systems: a temporary file beside the target, written, synced and
// renamed over it, or, where the folder forbids that, a checked write in place.
#include "platform/SafeSave.h"

#include "platform/ToolkitError.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw ToolkitError(ToolkitErrorNumber::FileAccess, what);
}

bool forbidden(int error)
{
    return error == EACCES || error == EPERM;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    operator int() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes it and tells whether the close succeeded: on some file systems (network ones,
    // FUSE) a write error or a quota shows only here.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// Where the save goes once symbolic links are followed: a name in a folder, and whether a
// file of that name is there.
struct Target {
    QByteArray folder;
    QByteArray name;
    bool exists = false;
    struct stat status = {};
};

Target splitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    Target target;
    target.folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    target.name = path.mid(slash + 1);
    if (target.name.isEmpty() || target.name == "." || target.name == "..")
        fail("not a file name");
    return target;
}

Target resolve(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(path.constData(), &status) != 0) {
            if (errno != ENOENT)
                fail("cannot reach the file");
            return splitPath(path);
        }
        if (!S_ISLNK(status.st_mode)) {
            Target target = splitPath(path);
            target.exists = true;
            target.status = status;
            return target;
        }
        char link[4096];
        const ssize_t length = ::readlink(path.constData(), link, sizeof link);
        if (length <= 0 || size_t(length) == sizeof link)
            fail("cannot read a symbolic link");
        const QByteArray pointsAt(link, length);
        path = pointsAt.startsWith('/') ? pointsAt : splitPath(path).folder + '/' + pointsAt;
    }
    fail("too many symbolic links");
}

void writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail("cannot write the file");
        at += written;
        left -= written;
    }
}

void sync(int fd)
{
    if (::fsync(fd) != 0)
        fail("cannot sync the file");
}

// ".outline.txt.quorvane-save-k3J9aQ": hidden, saying what it is, and within the folder's
// limit on a name's length however long the target's own name is.
QByteArray temporaryName(int folder, const QByteArray &targetName)
{
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix = ".quorvane-save-";
    for (int i = 0; i < 6; ++i)
        suffix += Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))];
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    qsizetype keep = qMin(targetName.size(), qsizetype(limit > 0 ? limit : 255) - 1 - suffix.size());
    // Never half a UTF-8 letter.
    while (keep > 0 && (uchar(targetName[keep]) & 0xc0) == 0x80)
        --keep;
    return '.' + targetName.left(qMax(keep, qsizetype(0))) + suffix;
}

// The new contents on their way to the target's name. Whatever is left of it when it goes
// out of scope is removed.
class TemporaryFile
{
public:
    explicit TemporaryFile(int folder) : folder_(folder) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        if (!name_.isEmpty())
            ::unlinkat(folder_, name_.constData(), 0);
    }

    // False when the folder's permissions forbid a new file in it.
    bool create(const QByteArray &targetName, mode_t mode)
    {
#ifdef O_TMPFILE
        // Unnamed until it is complete: a kill before then leaves nothing behind.
        fd_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd_ >= 0)
            return true;
        if (forbidden(errno))
            return false;
        // Older kernels report a missing O_TMPFILE as EISDIR, file systems without it as
        // EOPNOTSUPP.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail("cannot create a temporary file");
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(folder_, targetName);
            fd_.reset(::openat(folder_, name.constData(),
                               O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd_ >= 0) {
                name_ = name;
                return true;
            }
            if (forbidden(errno))
                return false;
            if (errno != EEXIST)
                fail("cannot create a temporary file");
        }
        fail("cannot find a free temporary name");
    }

    int fd() const { return fd_; }

    void keepOwnerAndMode(const struct stat &old)
    {
        // Where the owner cannot be given, the group may still be one the user belongs to.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd_, uid_t(-1), old.st_gid);
        // After fchown, which clears the set-user-ID and set-group-ID bits.
        (void)::fchmod(fd_, old.st_mode & 07777);
    }

    // False when the folder forbids replacing the target (a sticky folder and another user's
    // file).
    bool replace(const QByteArray &targetName)
    {
#ifdef O_TMPFILE
        if (name_.isEmpty())
            giveName(targetName);
#endif
        if (!fd_.close())
            fail("cannot close the file");
        if (::renameat(folder_, name_.constData(), folder_, targetName.constData()) != 0) {
            if (forbidden(errno))
                return false;
            fail("cannot rename the file");
        }
        name_.clear();
        return true;
    }

private:
#ifdef O_TMPFILE
    void giveName(const QByteArray &targetName)
    {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", int(fd_));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(folder_, targetName);
            if (::linkat(AT_FDCWD, self, folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return;
            }
            if (errno != EEXIST)
                fail("cannot name the temporary file");
        }
        fail("cannot find a free temporary name");
    }
#endif

    int folder_;
    FileDescriptor fd_;
    QByteArray name_;
};

enum class Outcome { Replaced, FolderForbids };

Outcome replace(int folder, const Target &target, QByteArrayView bytes)
{
    TemporaryFile file(folder);
    // A new file gets what the umask leaves of 0666, as any program's would; over an old one
    // it stays private until it has the old file's owner and mode.
    if (!file.create(target.name, target.exists ? 0600 : 0666))
        return Outcome::FolderForbids;
    writeAll(file.fd(), bytes);
    if (target.exists)
        file.keepOwnerAndMode(target.status);
    sync(file.fd());
    if (!file.replace(target.name))
        return Outcome::FolderForbids;
    // So that the new name survives a power cut. Some file systems cannot sync a folder.
    if (::fsync(folder) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
        fail("cannot sync the folder");
    return Outcome::Replaced;
}

// What the old file held, so that it can be put back; a file too large to keep in memory, or
// one that may not be read, is not written in place at all.
QByteArray readOldBytes(int fd, off_t size)
{
    constexpr off_t Largest = 64 * 1024 * 1024;
    if (size > Largest)
        fail("the file is too large to rewrite in place");
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + have, size_t(bytes.size() - have), off_t(have));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read the file");
        if (got == 0)
            break;
        have += got;
    }
    bytes.truncate(have);
    return bytes;
}

void putContents(int fd, QByteArrayView bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        fail("cannot rewind the file");
    writeAll(fd, bytes);
    if (::ftruncate(fd, off_t(bytes.size())) != 0)
        fail("cannot cut the file to its length");
    sync(fd);
}

FileDescriptor openInPlace(int folder, const Target &target)
{
    FileDescriptor fd(::openat(folder, target.name.constData(),
                               O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0)
        fail("cannot open the file to write it in place");
    // The same file as was checked, not something put in its place since.
    if (!S_ISREG(status.st_mode) || status.st_dev != target.status.st_dev
        || status.st_ino != target.status.st_ino)
        fail("the file was replaced meanwhile");
    return fd;
}

// Best effort: the save has failed already, and this is all that can be done for the file.
void putBack(int folder, const Target &target, FileDescriptor &fd, const QByteArray &old)
{
    try {
        if (fd < 0)
            fd = openInPlace(folder, target);
        putContents(fd, old);
        fd.close();
    } catch (const ToolkitError &) {
    }
}

void writeInPlace(int folder, const Target &target, QByteArrayView bytes)
{
    FileDescriptor fd = openInPlace(folder, target);
    const QByteArray old = readOldBytes(fd, target.status.st_size);
    try {
#ifdef __linux__
        // Room for the new contents before an old byte is touched, where the file system can
        // promise it: a full disk then fails here, with the file as it was.
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 && errno != EOPNOTSUPP
            && errno != ENOSYS)
            fail("no room for the file");
#endif
        putContents(fd, bytes);
    } catch (const ToolkitError &) {
        putBack(folder, target, fd, old);
        throw;
    }
    if (!fd.close()) {
        putBack(folder, target, fd, old);
        fail("cannot close the file");
    }
}

} // namespace

void saveFileSafely(const QString &path, QByteArrayView bytes)
{
    const Target target = resolve(QFile::encodeName(path));
    if (target.exists) {
        if (!S_ISREG(target.status.st_mode))
            fail("not a regular file");
        const QByteArray full = target.folder + '/' + target.name;
        if (::faccessat(AT_FDCWD, full.constData(), W_OK, AT_EACCESS) != 0)
            fail("the file is read-only");
    }
    const FileDescriptor folder(::open(target.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder < 0)
        fail("cannot open the folder");
    if (replace(folder, target, bytes) == Outcome::Replaced)
        return;
    if (!target.exists)
        fail("the folder refuses new files");
    writeInPlace(folder, target, bytes);
}
