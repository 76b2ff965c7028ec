// SPDX-License-Identifier: MIT
// Linked into a test executable only (never into a library): its definitions of the C
// library's calls must be the executable's own to stand in for them.
#include "support/FaultInjection.h"
#include "support/SaveFault.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Read by whatever thread makes a call; written only while disarmed. A fault applies to the
// thread that armed it, the one that saves: Qt's own threads (a file dialog's, which reads
// and closes folders and files in it while the dialog is open) neither take it nor race with
// the next arming, however the machine's load orders them.
struct Armed {
    // Guards the plain fields below: armFault() clears it before changing them and sets it after
    // the last.
    std::atomic<bool> armed{false};
    std::atomic<std::thread::id> owner{};
    FaultyCall call = FaultyCall::None;
    QByteArray folder;
    // For a write, the bytes still let through, counted down from call to call. For a read, a file
    // offset that stays as it was set.
    qint64 allowed = 0;
    int error = EIO;
    QByteArray hangMarker;
} fault;

// Not part of the fault: it outlives arming and firing, and holds for every thread's openat().
std::atomic<bool> noUnnamedTemporaryFiles{false};

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The path a descriptor stands for, as the kernel tells it; "" when it cannot.
QByteArray pathOf(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink() writes no terminating zero, so the length goes along. An unnamed temporary file
    // is also shown as a path in its folder, so inFolder() holds before the file is linked.
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// A read fault is met on any thread, the other kinds only on the one that armed them.
bool armedFor(FaultyCall call)
{
    return fault.armed.load() && fault.call == call
           && (call == FaultyCall::Read || fault.owner.load() == std::this_thread::get_id());
}

bool inFolder(int fd)
{
    // The slash keeps a neighbour out: for /tmp/a, the file /tmp/ab/x does not match. Files in
    // subfolders do match.
    return pathOf(fd).startsWith(fault.folder + '/');
}

bool isFolder(int fd)
{
    return pathOf(fd) == fault.folder;
}

// Whether a path names a file in the folder, whatever links lead to it.
bool pathInFolder(const char *path)
{
    // realpath() fails for a file that does not exist yet, so an open that creates one counts as
    // outside the folder.
    char *resolved = ::realpath(path, nullptr);
    if (!resolved)
        return false;
    const bool in = QByteArray(resolved).startsWith(fault.folder + '/');
    std::free(resolved);
    return in;
}

// Fails the call once, or waits there to be killed.
int fire()
{
    if (!fault.hangMarker.isEmpty()) {
        using Close = int (*)(int);
        static const auto realClose = real<Close>("close");
        realClose(::open(fault.hangMarker.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        // pause() returns after a handled signal, hence the loop.
        for (;;)
            ::pause();
    }
    // Disarmed before the caller sees the failure, so its cleaning up or a second try goes
    // through.
    fault.armed = false;
    errno = fault.error;
    return -1;
}

const char *callName(FaultyCall call)
{
    switch (call) {
    case FaultyCall::None: return "none";
    case FaultyCall::Write: return "write";
    case FaultyCall::Sync: return "sync";
    case FaultyCall::Close: return "close";
    case FaultyCall::Link: return "link";
    case FaultyCall::Rename: return "rename";
    case FaultyCall::SyncFolder: return "sync-folder";
    case FaultyCall::Truncate: return "truncate";
    case FaultyCall::Open: return "open";
    case FaultyCall::Read: return "read";
    }
    return "none";
}

} // namespace

void armFault(const Fault &armed)
{
    fault.armed = false;
    fault.call = armed.call;
    // The kernel reports paths with links resolved, so the folder must be resolved too. It has to
    // exist: the canonical path of a missing one is empty, and inFolder() would then match every
    // absolute path.
    fault.folder = QFile::encodeName(QFileInfo(armed.folder).canonicalFilePath());
    fault.allowed = armed.allowed;
    fault.error = armed.error;
    fault.hangMarker = QFile::encodeName(armed.hangMarker);
    fault.owner = std::this_thread::get_id();
    // Set last, once the other fields are complete. A fault of kind None leaves everything
    // disarmed.
    fault.armed = armed.call != FaultyCall::None;
}

void disarmFault()
{
    fault.armed = false;
}

void setUnnamedTemporaryFiles(bool available)
{
    noUnnamedTemporaryFiles = !available;
}

void describeFault(QProcessEnvironment &environment, const Fault &described, bool unnamedTemporaryFiles)
{
    // Gives, for example, "write:4096:28". The folder and the marker have variables of their own,
    // since a path may contain a colon.
    environment.insert(QStringLiteral("QUORVANE_FAULT"),
                       QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(callName(described.call)))
                           .arg(described.allowed).arg(described.error));
    environment.insert(QStringLiteral("QUORVANE_FAULT_FOLDER"), described.folder);
    environment.insert(QStringLiteral("QUORVANE_FAULT_HANG_MARKER"), described.hangMarker);
    environment.insert(QStringLiteral("QUORVANE_UNNAMED_TEMPORARY_FILES"),
                       unnamedTemporaryFiles ? QStringLiteral("1") : QStringLiteral("0"));
}

void armFaultFromEnvironment()
{
    // Without the variable no name matches, the call stays None and nothing is armed. Unnamed
    // temporary files are turned off only by "0", so they stay on when their variable is unset.
    const QStringList parts = qEnvironmentVariable("QUORVANE_FAULT").split(u':');
    Fault described;
    for (FaultyCall call : {FaultyCall::Write, FaultyCall::Sync, FaultyCall::Close, FaultyCall::Link,
                            FaultyCall::Rename, FaultyCall::SyncFolder, FaultyCall::Truncate,
                            FaultyCall::Open, FaultyCall::Read})
        if (parts.value(0) == QLatin1String(callName(call)))
            described.call = call;
    described.allowed = parts.value(1).toLongLong();
    described.error = parts.value(2, QStringLiteral("5")).toInt();
    described.folder = qEnvironmentVariable("QUORVANE_FAULT_FOLDER");
    described.hangMarker = qEnvironmentVariable("QUORVANE_FAULT_HANG_MARKER");
    armFault(described);
    setUnnamedTemporaryFiles(qEnvironmentVariable("QUORVANE_UNNAMED_TEMPORARY_FILES") != u"0");
}

extern "C" {

// With 10 bytes allowed, a write of 6 passes and leaves 4. A write of 8 then puts down 4 and
// returns 4, and the caller's next write, for the rest, fails.
ssize_t write(int fd, const void *data, size_t size)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const auto realWrite = real<Write>("write");
    if (armedFor(FaultyCall::Write) && inFolder(fd)) {
        if (qint64(size) <= fault.allowed) {
            fault.allowed -= qint64(size);
        } else if (fault.allowed > 0 || !fault.hangMarker.isEmpty()) {
            // A disk filling up: the part that fits goes through.
            const size_t part = size_t(std::exchange(fault.allowed, 0));
            if (fault.hangMarker.isEmpty())
                return realWrite(fd, data, part);
            // With a marker, the part that fits is written first and fire() then waits, so the
            // killed process leaves just the allowed bytes behind.
            realWrite(fd, data, part);
            return fire();
        } else {
            return fire();
        }
    }
    return realWrite(fd, data, size);
}

ssize_t read(int fd, void *data, size_t size)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const auto realRead = real<Read>("read");
    if (armedFor(FaultyCall::Read) && inFolder(fd)) {
        // Judged by the descriptor's position, not by a running count, so going back and reading
        // again works. With 100 allowed, a read of 50 at offset 90 gets 10 bytes, and the next one
        // fails.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= fault.allowed) {
            errno = fault.error;
            return -1;
        }
        size = size_t(std::min<qint64>(qint64(size), fault.allowed - at));
    }
    return realRead(fd, data, size);
}

int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto realFsync = real<Fsync>("fsync");
    // One call serves two kinds of fault, told apart by whether the descriptor is a file in the
    // folder or the folder itself.
    if ((armedFor(FaultyCall::Sync) && inFolder(fd)) || (armedFor(FaultyCall::SyncFolder) && isFolder(fd)))
        return fire();
    return realFsync(fd);
}

int close(int fd)
{
    using Close = int (*)(int);
    static const auto realClose = real<Close>("close");
    // The path must be looked up before the real close, after which the descriptor stands for
    // nothing. fire() comes last, so that its errno is the one the caller sees.
    if (armedFor(FaultyCall::Close) && inFolder(fd)) {
        realClose(fd);
        return fire();
    }
    return realClose(fd);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    using Linkat = int (*)(int, const char *, int, const char *, int);
    static const auto realLinkat = real<Linkat>("linkat");
    // Looks at the destination's folder descriptor, not at the names. AT_FDCWD is no open
    // descriptor, has no path here and so does not match.
    if (armedFor(FaultyCall::Link) && isFolder(toFolder))
        return fire();
    return realLinkat(fromFolder, from, toFolder, to, flags);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    using Renameat = int (*)(int, const char *, int, const char *);
    static const auto realRenameat = real<Renameat>("renameat");
    if (armedFor(FaultyCall::Rename) && isFolder(toFolder))
        return fire();
    return realRenameat(fromFolder, from, toFolder, to);
}

// Callers may be built against either name, so both lead here and the name picks the real
// function. A fault fires before the file's length changes.
static int truncateThrough(const char *name, int fd, off_t length)
{
    using Ftruncate = int (*)(int, off_t);
    if (armedFor(FaultyCall::Truncate) && inFolder(fd))
        return fire();
    static const auto realFtruncate = real<Ftruncate>("ftruncate");
    static const auto realFtruncate64 = real<Ftruncate>("ftruncate64");
    return (std::strcmp(name, "ftruncate") == 0 ? realFtruncate : realFtruncate64)(fd, length);
}

int ftruncate(int fd, off_t length)
{
    return truncateThrough("ftruncate", fd, length);
}

int ftruncate64(int fd, off_t length)
{
    return truncateThrough("ftruncate64", fd, length);
}

static int openatThrough(const char *name, int folder, const char *path, int flags, va_list rest)
{
    using Openat = int (*)(int, const char *, int, ...);
    // The mode is passed only when a file may be created, and reading an absent argument is
    // undefined. O_TMPFILE includes the bit of O_DIRECTORY, so all its bits must be compared: a
    // plain test would also match the opening of a folder.
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    // The error the kernel gives on a file system without such files.
    if (noUnnamedTemporaryFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto realOpenat = real<Openat>("openat");
    static const auto realOpenat64 = real<Openat>("openat64");
    return (std::strcmp(name, "openat") == 0 ? realOpenat : realOpenat64)(folder, path, flags, mode);
}

static int openThrough(const char *name, const char *path, int flags, va_list rest)
{
    using Open = int (*)(const char *, int, ...);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    // Checked by path, as there is no descriptor yet to look up.
    if (armedFor(FaultyCall::Open) && pathInFolder(path)) {
        // A file the user may not read refuses every open, not only the first.
        errno = fault.error;
        return -1;
    }
    static const auto realOpen = real<Open>("open");
    static const auto realOpen64 = real<Open>("open64");
    return (std::strcmp(name, "open") == 0 ? realOpen : realOpen64)(path, flags, mode);
}

// Only the variadic function itself can start the va_list, so each entry point does that and hands
// it on.
int open(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = openThrough("open", path, flags, rest);
    va_end(rest);
    return fd;
}

int open64(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = openThrough("open64", path, flags, rest);
    va_end(rest);
    return fd;
}

// Takes no notice of an open fault: only the unnamed temporary file setting acts here.
int openat(int folder, const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = openatThrough("openat", folder, path, flags, rest);
    va_end(rest);
    return fd;
}

int openat64(int folder, const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const int fd = openatThrough("openat64", folder, path, flags, rest);
    va_end(rest);
    return fd;
}

} // extern "C"

// Translates a step of a save into the call that carries it out here: taking the final name is a
// renameat(), naming the temporary file a linkat().
ScopedSaveFault::ScopedSaveFault(const SaveFault &fault, const QString &folder)
{
    auto call = [](SaveStep step) {
        switch (step) {
        case SaveStep::None: return FaultyCall::None;
        case SaveStep::Write: return FaultyCall::Write;
        case SaveStep::Sync: return FaultyCall::Sync;
        case SaveStep::Close: return FaultyCall::Close;
        case SaveStep::TakeName: return FaultyCall::Rename;
        case SaveStep::NameTemporaryFile: return FaultyCall::Link;
        // Has no matching call here, so it leaves the switch and ends the program in qFatal().
        case SaveStep::TakeNameAfterBackup: break;
        }
        qFatal("no such step of a save here");
        return FaultyCall::None;
    };
    auto error = [](SaveError error) {
        switch (error) {
        case SaveError::Io: return EIO;
        case SaveError::DiskFull: return ENOSPC;
        case SaveError::Quota: return EDQUOT;
        case SaveError::CannotReplace: return EBUSY;
        }
        return EIO;
    };
    // The empty marker makes the fault fail the call instead of hanging.
    armFault({call(fault.step), folder, fault.allowed, error(fault.error), {}});
}

// Leaves the unnamed temporary file setting alone, unlike ScopedFault.
ScopedSaveFault::~ScopedSaveFault()
{
    disarmFault();
}

// The inode number: it stays when a file is rewritten in place and changes when another file takes
// its name. It is 0 when the file cannot be examined, and comparable only within one file system.
quint64 fileIdentity(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint64(status.st_ino) : 0;
}
