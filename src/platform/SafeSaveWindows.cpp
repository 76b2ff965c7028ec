// SPDX-License-Identifier: MIT
// Safe saving on Windows: a temporary file beside the target, written, flushed and put in its
// place by ReplaceFileW, which keeps the old file's attributes and security descriptor, or by
// MoveFileExW for a new file; where the folder forbids that, a checked write in place.
#include "platform/SafeSave.h"

#include "platform/ToolkitError.h"
#include "platform/WindowsReservedNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <string>
#include <utility>

#include <windows.h>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw ToolkitError(ToolkitErrorNumber::FileAccess, what);
}

bool forbidden(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
        || error == ERROR_LOCK_VIOLATION;
}

class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(Handle &&other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle &operator=(Handle &&other) noexcept
    {
        reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
        return *this;
    }
    ~Handle() { reset(INVALID_HANDLE_VALUE); }

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    void reset(HANDLE handle)
    {
        if (valid())
            CloseHandle(handle_);
        handle_ = handle;
    }
    // A network share may report a failed write only here.
    bool close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// "\\?\C:\folder\name": no limit of MAX_PATH, and the name taken as it is.
std::wstring extendedPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.startsWith(QStringLiteral("\\\\")))
        return (QStringLiteral("\\\\?\\UNC\\") + native.mid(2)).toStdWString();
    return (QStringLiteral("\\\\?\\") + native).toStdWString();
}

// Where the save goes once links are followed, and what is there now.
struct Target {
    std::wstring path;
    std::wstring folder;
    QString name;
    bool exists = false;
    DWORD attributes = 0;
};

Target splitPath(std::wstring path)
{
    const size_t slash = path.find_last_of(L'\\');
    Target target;
    target.folder = path.substr(0, slash);
    target.name = QString::fromStdWString(path.substr(slash + 1));
    target.path = std::move(path);
    if (target.name.isEmpty() || target.name == u"." || target.name == u"..")
        fail("not a file name");
    switch (windowsNameProblem(target.name)) {
    case WindowsNameProblem::None:
        break;
    case WindowsNameProblem::Device:
        fail("not a regular file");
    case WindowsNameProblem::TrailingDotOrBlank:
        fail("a name that Windows would not keep as it is");
    }
    return target;
}

Target resolve(const QString &path)
{
    Target target = splitPath(extendedPath(path));
    DWORD attributes = GetFileAttributesW(target.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            fail("cannot reach the file");
        return target;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A symbolic link or junction: the file it leads to is the one saved.
        Handle file(CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file.valid())
            fail("cannot follow the link");
        wchar_t final[32768];
        const DWORD length = GetFinalPathNameByHandleW(file.get(), final, DWORD(std::size(final)),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 || length >= std::size(final))
            fail("cannot follow the link");
        // Already free of links, and in the extended form.
        target = splitPath(std::wstring(final, length));
        attributes = GetFileAttributesW(target.path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            fail("cannot reach the file");
    }
    target.exists = true;
    target.attributes = attributes;
    return target;
}

void writeAll(HANDLE file, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0)
            fail("cannot write the file");
        at += written;
        left -= written;
    }
}

void flush(HANDLE file)
{
    if (!FlushFileBuffers(file))
        fail("cannot flush the file");
}

// ".outline.txt.quorvane-save-k3J9aQ": hidden by its dot on the tools that go by it, saying
// what it is, and short whatever the target's name: enough of that name to tell whose it is,
// and within what any file system behind the folder allows (Wine's on Linux counts the 255
// bytes of a name in UTF-8, where a letter may take three).
std::wstring siblingName(const Target &target, const char *what)
{
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix = QStringLiteral(".quorvane-%1-").arg(QLatin1String(what));
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))]);
    qsizetype keep = qMin(target.name.size(), qsizetype(64));
    // Never half a surrogate pair.
    if (keep > 0 && target.name[keep - 1].isHighSurrogate())
        --keep;
    return target.folder + L'\\' + (u'.' + target.name.left(keep) + suffix).toStdWString();
}

// The new contents on their way to the target's name. Whatever is left of it when it goes out
// of scope is removed.
class TemporaryFile
{
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        file_.reset(INVALID_HANDLE_VALUE);
        if (!path_.empty())
            DeleteFileW(path_.c_str());
    }

    // False when the folder's permissions forbid a new file in it.
    bool create(const Target &target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring path = siblingName(target, "save");
            file_.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_.valid()) {
                path_ = std::move(path);
                return true;
            }
            const DWORD error = GetLastError();
            if (forbidden(error))
                return false;
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                fail("cannot create a temporary file");
        }
        fail("cannot find a free temporary name");
    }

    HANDLE handle() const { return file_.get(); }
    const std::wstring &path() const { return path_; }
    void close()
    {
        if (!file_.close())
            fail("cannot close the file");
    }
    // It has the target's name now.
    void release() { path_.clear(); }

private:
    Handle file_;
    std::wstring path_;
};

enum class Outcome { Replaced, FolderForbids };

// ReplaceFileW with a backup name, so that whatever step of it fails, the old contents still
// have a name and can be given the target's back.
Outcome replaceExisting(const Target &target, TemporaryFile &file)
{
    const std::wstring backup = siblingName(target, "old");
    if (ReplaceFileW(target.path.c_str(), file.path().c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        file.release();
        DeleteFileW(backup.c_str());
        return Outcome::Replaced;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file has the backup's name and the new one its own: back as it was.
        MoveFileExW(backup.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH);
        fail("cannot replace the file");
    }
    DeleteFileW(backup.c_str());
    if (forbidden(error) || error == ERROR_UNABLE_TO_REMOVE_REPLACED)
        return Outcome::FolderForbids;
    fail("cannot replace the file");
}

Outcome replace(const Target &target, QByteArrayView bytes)
{
    TemporaryFile file;
    if (!file.create(target))
        return Outcome::FolderForbids;
    writeAll(file.handle(), bytes);
    flush(file.handle());
    file.close();
    if (!target.exists) {
        if (!MoveFileExW(file.path().c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            // Someone made a file of that name meanwhile; it is theirs, and left alone.
            fail("cannot give the file its name");
        }
        file.release();
        return Outcome::Replaced;
    }
    // ReplaceFileW carries the attributes over itself; not every implementation of it does
    // (Wine's does not), so they are on the new file before it.
    constexpr DWORD Carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
        | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (target.attributes & Carried)
        SetFileAttributesW(file.path().c_str(), target.attributes & Carried);
    return replaceExisting(target, file);
}

void putContents(HANDLE file, QByteArrayView bytes)
{
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        fail("cannot rewind the file");
    writeAll(file, bytes);
    if (!SetEndOfFile(file))
        fail("cannot cut the file to its length");
    flush(file);
}

// What the old file held, so that it can be put back; a file too large to keep in memory is
// not written in place at all.
QByteArray readOldBytes(HANDLE file)
{
    constexpr LONGLONG Largest = 64 * 1024 * 1024;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size))
        fail("cannot read the file");
    if (size.QuadPart > Largest)
        fail("the file is too large to rewrite in place");
    QByteArray bytes(qsizetype(size.QuadPart), Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + have, DWORD(bytes.size() - have), &got, nullptr))
            fail("cannot read the file");
        if (got == 0)
            break;
        have += got;
    }
    bytes.truncate(have);
    return bytes;
}

Handle openInPlace(const Target &target)
{
    Handle file(CreateFileW(target.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK)
        fail("cannot open the file to write it in place");
    return file;
}

// Best effort: the save has failed already, and this is all that can be done for the file.
void putBack(const Target &target, Handle &file, const QByteArray &old)
{
    try {
        if (!file.valid())
            file = openInPlace(target);
        putContents(file.get(), old);
        file.close();
    } catch (const ToolkitError &) {
    }
}

void writeInPlace(const Target &target, QByteArrayView bytes)
{
    Handle file = openInPlace(target);
    const QByteArray old = readOldBytes(file.get());
    try {
        putContents(file.get(), bytes);
    } catch (const ToolkitError &) {
        putBack(target, file, old);
        throw;
    }
    if (!file.close()) {
        putBack(target, file, old);
        fail("cannot close the file");
    }
}

} // namespace

void saveFileSafely(const QString &path, QByteArrayView bytes)
{
    const Target target = resolve(path);
    if (target.exists) {
        if (target.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            fail("not a regular file");
        if (target.attributes & FILE_ATTRIBUTE_READONLY)
            fail("the file is read-only");
    }
    if (replace(target, bytes) == Outcome::Replaced)
        return;
    if (!target.exists)
        fail("the folder refuses new files");
    writeInPlace(target, bytes);
}
