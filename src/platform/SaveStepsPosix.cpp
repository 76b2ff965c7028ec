// SPDX-License-Identifier: MIT
// A safe save's steps on POSIX systems: links followed by hand, a temporary file beside the
// target (unnamed until it is complete, where the file system has unnamed temporary files),
// renameat over the target, fsync of the folder, and a write in place through pwrite and
// ftruncate.
#include "platform/SaveSteps.h"

#include "platform/ToolkitError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SaveSteps {
namespace {

// The step that failed and the system's word for why.
[[noreturn]] void fail(const char *what, int error = errno)
{
    failFileAccess(what, error);
}

[[noreturn]] void refuse(const char *what)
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
    ~FileDescriptor() { reset(-1); }

    operator int() const { return fd_; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    void close()
    {
        if (::close(std::exchange(fd_, -1)) != 0)
            fail("cannot close the file");
    }

private:
    int fd_;
};

void writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail("cannot write the file");
        if (written == 0)
            fail("cannot write the file", ENOSPC);
        at += written;
        left -= written;
    }
}

void syncFile(int fd)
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

class PosixNewFile final : public NewFile
{
public:
    PosixNewFile(int folder, QByteArray targetName, const struct stat &old)
        : folder_(folder), targetName_(std::move(targetName)), old_(old)
    {
    }
    ~PosixNewFile() override
    {
        fd_.reset(-1);
        if (!name_.isEmpty())
            ::unlinkat(folder_, name_.constData(), 0);
    }

    // False when the folder's permissions forbid a new file in it.
    bool create(mode_t mode)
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
            const QByteArray name = temporaryName(folder_, targetName_);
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
        refuse("cannot find a free temporary name");
    }

    void write(QByteArrayView bytes) override { writeAll(fd_, bytes); }
    void sync() override { syncFile(fd_); }

    void close() override
    {
#ifdef O_TMPFILE
        // Named while the descriptor can still give it a name: complete and synced by now.
        if (name_.isEmpty())
            giveName();
#endif
        fd_.close();
    }

    void keepTheOldFilesMarks() override
    {
        // Where the owner cannot be given, the group may still be one the user belongs to.
        if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0)
            (void)::fchown(fd_, uid_t(-1), old_.st_gid);
        // After fchown, which clears the set-user-ID and set-group-ID bits.
        (void)::fchmod(fd_, old_.st_mode & 07777);
    }

    bool takeTheTargetsName() override
    {
        if (::renameat(folder_, name_.constData(), folder_, targetName_.constData()) != 0) {
            // A sticky folder and another user's file; a target that is a mount point (a
            // file bind-mounted into a container) or on another file system.
            if (forbidden(errno) || errno == EBUSY || errno == EXDEV)
                return false;
            fail("cannot rename the file");
        }
        name_.clear();
        return true;
    }

private:
#ifdef O_TMPFILE
    void giveName()
    {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", int(fd_));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(folder_, targetName_);
            if (::linkat(AT_FDCWD, self, folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return;
            }
            if (errno != EEXIST)
                fail("cannot name the temporary file");
        }
        refuse("cannot find a free temporary name");
    }
#endif

    int folder_;
    QByteArray targetName_;
    struct stat old_;
    FileDescriptor fd_;
    QByteArray name_;
};

class PosixInPlaceFile final : public InPlaceFile
{
public:
    explicit PosixInPlaceFile(FileDescriptor fd) : fd_(std::move(fd)) {}

    bool isOpen() const override { return fd_ >= 0; }
    void write(QByteArrayView bytes) override { writeAll(fd_, bytes); }
    void sync() override { syncFile(fd_); }
    void close() override { fd_.close(); }

    qint64 size() override
    {
        struct stat status;
        if (::fstat(fd_, &status) != 0)
            fail("cannot read the file's size");
        return status.st_size;
    }

    QByteArray readAll() override
    {
        QByteArray bytes(qsizetype(size()), Qt::Uninitialized);
        qsizetype have = 0;
        while (have < bytes.size()) {
            const ssize_t got = ::pread(fd_, bytes.data() + have, size_t(bytes.size() - have), off_t(have));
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

    void reserve(qint64 size) override
    {
#ifdef __linux__
        // A full disk then fails here, with the file as it was.
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 && errno != EOPNOTSUPP
            && errno != ENOSYS)
            fail("no room for the file");
#else
        Q_UNUSED(size);
#endif
    }

    void rewind() override
    {
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            fail("cannot rewind the file");
    }

    void cutTo(qint64 size) override
    {
        if (::ftruncate(fd_, off_t(size)) != 0)
            fail("cannot cut the file to its length");
    }

private:
    FileDescriptor fd_;
};

class PosixTarget final : public Target
{
public:
    PosixTarget(const QByteArray &path, bool exists, const struct stat &status)
        : exists_(exists), status_(status)
    {
        const qsizetype slash = path.lastIndexOf('/');
        folderName_ = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        name_ = path.mid(slash + 1);
        if (name_.isEmpty() || name_ == "." || name_ == "..")
            refuse("not a file name");
    }

    bool exists() const override { return exists_; }
    bool isRegularFile() const override { return S_ISREG(status_.st_mode); }
    bool isReadOnly() const override
    {
        // Root may write any file, but a file without a write bit is one its owner keeps.
        if (!(status_.st_mode & 0222))
            return true;
        return ::faccessat(AT_FDCWD, fullName().constData(), W_OK, AT_EACCESS) != 0;
    }
    QString name() const override { return QFile::decodeName(name_); }
    QString path() const override
    {
        return QDir::cleanPath(QDir(QFile::decodeName(folderName_)).absoluteFilePath(name()));
    }

    std::unique_ptr<NewFile> createBeside() override
    {
        auto file = std::make_unique<PosixNewFile>(folder(), name_, status_);
        // A new file gets what the umask leaves of 0666, as any program's would; over an old
        // one it stays private until it has the old file's owner and mode.
        if (!file->create(exists_ ? 0600 : 0666))
            return nullptr;
        return file;
    }

    void syncFolder() override
    {
        // Some file systems cannot sync a folder.
        if (::fsync(folder()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
            fail("cannot sync the folder");
    }

    std::unique_ptr<InPlaceFile> openInPlace() override
    {
        FileDescriptor fd(::openat(folder(), name_.constData(),
                                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd < 0)
            fail("cannot open the file to write it in place");
        struct stat status;
        if (::fstat(fd, &status) != 0)
            fail("cannot open the file to write it in place");
        // The same file as was checked, not something put in its place since.
        if (!S_ISREG(status.st_mode) || status.st_dev != status_.st_dev || status.st_ino != status_.st_ino)
            refuse("the file was replaced meanwhile");
        return std::make_unique<PosixInPlaceFile>(std::move(fd));
    }

private:
    QByteArray fullName() const { return folderName_ + '/' + name_; }

    int folder()
    {
        if (folder_ < 0) {
            folder_.reset(::open(folderName_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder_ < 0)
                fail("cannot open the folder");
        }
        return folder_;
    }

    QByteArray folderName_;
    QByteArray name_;
    bool exists_;
    struct stat status_;
    FileDescriptor folder_;
};

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

std::unique_ptr<Target> resolve(const QString &given)
{
    QByteArray path = QFile::encodeName(given);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status = {};
        if (::lstat(path.constData(), &status) != 0) {
            if (errno != ENOENT)
                fail("cannot reach the file");
            return std::make_unique<PosixTarget>(path, false, status);
        }
        if (!S_ISLNK(status.st_mode))
            return std::make_unique<PosixTarget>(path, true, status);
        char link[4096];
        const ssize_t length = ::readlink(path.constData(), link, sizeof link);
        if (length < 0)
            fail("cannot read a symbolic link");
        if (length == 0 || size_t(length) == sizeof link)
            refuse("cannot read a symbolic link");
        const QByteArray pointsAt(link, length);
        path = pointsAt.startsWith('/') ? pointsAt : folderOf(path) + '/' + pointsAt;
    }
    refuse("too many symbolic links");
}

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/quorvane");
}

} // namespace SaveSteps
