// SPDX-License-Identifier: MIT
// A safe save's steps on Windows: links followed by GetFinalPathNameByHandleW, a temporary
// file beside the target, flushed and put in its place by ReplaceFileW, which keeps the old
// file's attributes and security descriptor, or by MoveFileExW for a new file, and a write in
// place through WriteFile and SetEndOfFile.
#include "platform/SaveSteps.h"

#include "platform/ToolkitError.h"
#include "platform/WindowsReservedNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>

#include <string>
#include <utility>

#include <windows.h>

namespace SaveSteps {
namespace {

// The step that failed and the system's word for why.
[[noreturn]] void fail(const char *what, DWORD error = GetLastError())
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString cause = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    throw ToolkitError(ToolkitErrorNumber::FileAccess,
                       QStringLiteral("%1: %2 (error %3)").arg(QLatin1String(what), cause).arg(error).toStdString());
}

[[noreturn]] void refuse(const char *what)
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
    void close()
    {
        if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)))
            fail("cannot close the file");
    }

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

void writeAll(HANDLE file, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, at, chunk, &written, nullptr))
            fail("cannot write the file");
        if (written == 0)
            fail("cannot write the file", ERROR_DISK_FULL);
        at += written;
        left -= written;
    }
}

void flush(HANDLE file)
{
    if (!FlushFileBuffers(file))
        fail("cannot flush the file");
}

// Where the save goes once links are followed.
struct Place {
    std::wstring path;
    std::wstring folder;
    QString name;
};

Place splitPath(std::wstring path)
{
    const size_t slash = path.find_last_of(L'\\');
    Place place;
    place.folder = path.substr(0, slash);
    place.name = QString::fromStdWString(path.substr(slash + 1));
    place.path = std::move(path);
    if (place.name.isEmpty() || place.name == u"." || place.name == u"..")
        refuse("not a file name");
    return place;
}

// ".outline.txt.quorvane-save-k3J9aQ": hidden by its dot on the tools that go by it, saying
// what it is, and short whatever the target's name: enough of that name to tell whose it is,
// and within what any file system behind the folder allows (Wine's on Linux counts the 255
// bytes of a name in UTF-8, where a letter may take three).
std::wstring siblingName(const Place &place, const char *what)
{
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix = QStringLiteral(".quorvane-%1-").arg(QLatin1String(what));
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof Alphabet - 1))]);
    qsizetype keep = qMin(place.name.size(), qsizetype(64));
    // Never half a surrogate pair.
    if (keep > 0 && place.name[keep - 1].isHighSurrogate())
        --keep;
    return place.folder + L'\\' + (u'.' + place.name.left(keep) + suffix).toStdWString();
}

class WindowsNewFile final : public NewFile
{
public:
    WindowsNewFile(const Place &place, bool exists, DWORD attributes)
        : place_(place), exists_(exists), attributes_(attributes)
    {
    }
    ~WindowsNewFile() override
    {
        file_.reset(INVALID_HANDLE_VALUE);
        if (!path_.empty())
            DeleteFileW(path_.c_str());
    }

    // False when the folder's permissions forbid a new file in it.
    bool create()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring path = siblingName(place_, "save");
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
                fail("cannot create a temporary file", error);
        }
        refuse("cannot find a free temporary name");
    }

    void write(QByteArrayView bytes) override { writeAll(file_.get(), bytes); }
    void sync() override { flush(file_.get()); }
    void close() override { file_.close(); }
    // ReplaceFileW carries them over.
    void keepTheOldFilesMarks() override {}

    bool takeTheTargetsName() override
    {
        if (!exists_) {
            // Someone made a file of that name meanwhile: it is theirs, and left alone.
            if (!MoveFileExW(path_.c_str(), place_.path.c_str(), MOVEFILE_WRITE_THROUGH))
                fail("cannot give the file its name");
            path_.clear();
            return true;
        }
        // Not every implementation of ReplaceFileW carries the attributes over (Wine's does
        // not), so they are on the new file before it.
        constexpr DWORD Carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
            | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes_ & Carried)
            SetFileAttributesW(path_.c_str(), attributes_ & Carried);
        // With a backup name, so that whatever step of it fails, the old contents still have
        // a name and can be given the target's back.
        const std::wstring backup = siblingName(place_, "old");
        if (ReplaceFileW(place_.path.c_str(), path_.c_str(), backup.c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            path_.clear();
            DeleteFileW(backup.c_str());
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The old file has the backup's name and the new one its own: back as it was.
            MoveFileExW(backup.c_str(), place_.path.c_str(), MOVEFILE_WRITE_THROUGH);
            fail("cannot replace the file", error);
        }
        DeleteFileW(backup.c_str());
        if (forbidden(error) || error == ERROR_UNABLE_TO_REMOVE_REPLACED)
            return false;
        fail("cannot replace the file", error);
    }

private:
    Place place_;
    bool exists_;
    DWORD attributes_;
    Handle file_;
    std::wstring path_;
};

class WindowsInPlaceFile final : public InPlaceFile
{
public:
    explicit WindowsInPlaceFile(Handle file) : file_(std::move(file)) {}

    bool isOpen() const override { return file_.valid(); }
    void write(QByteArrayView bytes) override { writeAll(file_.get(), bytes); }
    void sync() override { flush(file_.get()); }
    void close() override { file_.close(); }

    qint64 size() override
    {
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(file_.get(), &size))
            fail("cannot read the file's size");
        return size.QuadPart;
    }

    QByteArray readAll() override
    {
        QByteArray bytes(qsizetype(size()), Qt::Uninitialized);
        qsizetype have = 0;
        while (have < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(file_.get(), bytes.data() + have, DWORD(bytes.size() - have), &got, nullptr))
                fail("cannot read the file");
            if (got == 0)
                break;
            have += got;
        }
        bytes.truncate(have);
        return bytes;
    }

    // Windows gives no room without also moving the file's end.
    void reserve(qint64) override {}

    void rewind() override
    {
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN))
            fail("cannot rewind the file");
    }

    void cutTo(qint64 size) override
    {
        LARGE_INTEGER end = {};
        end.QuadPart = size;
        if (!SetFilePointerEx(file_.get(), end, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get()))
            fail("cannot cut the file to its length");
    }

private:
    Handle file_;
};

class WindowsTarget final : public Target
{
public:
    WindowsTarget(Place place, bool exists, DWORD attributes)
        : place_(std::move(place)), exists_(exists), attributes_(attributes)
    {
    }

    bool exists() const override { return exists_; }
    bool isRegularFile() const override
    {
        return !(attributes_ & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    }
    bool isReadOnly() const override { return attributes_ & FILE_ATTRIBUTE_READONLY; }
    QString name() const override { return place_.name; }
    QString path() const override { return QString::fromStdWString(place_.path); }

    std::unique_ptr<NewFile> createBeside() override
    {
        auto file = std::make_unique<WindowsNewFile>(place_, exists_, attributes_);
        if (!file->create())
            return nullptr;
        return file;
    }

    // MoveFileExW and ReplaceFileW wrote the new name through.
    void syncFolder() override {}

    std::unique_ptr<InPlaceFile> openInPlace() override
    {
        Handle file(CreateFileW(place_.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            fail("cannot open the file to write it in place");
        if (GetFileType(file.get()) != FILE_TYPE_DISK)
            refuse("not a file on a disk");
        return std::make_unique<WindowsInPlaceFile>(std::move(file));
    }

private:
    Place place_;
    bool exists_;
    DWORD attributes_;
};

// A device's name is refused before anything is opened: it opens the device in any folder.
Place placeOf(std::wstring path)
{
    Place place = splitPath(std::move(path));
    // The one place that asks which names the system keeps for itself.
    switch (windowsNameProblem(place.name)) {
    case WindowsNameProblem::None:
        break;
    case WindowsNameProblem::Device:
        refuse("not a regular file: the name of a device");
    case WindowsNameProblem::TrailingDotOrBlank:
        refuse("a name that Windows would not keep as it is: it ends in a dot or a blank");
    }
    return place;
}

} // namespace

std::unique_ptr<Target> resolve(const QString &path)
{
    Place place = placeOf(extendedPath(path));
    DWORD attributes = GetFileAttributesW(place.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            fail("cannot reach the file", error);
        return std::make_unique<WindowsTarget>(std::move(place), false, 0);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A symbolic link or junction: the file it leads to is the one saved.
        Handle file(CreateFileW(place.path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file.valid())
            fail("cannot follow the link");
        wchar_t final[32768];
        const DWORD length = GetFinalPathNameByHandleW(file.get(), final, DWORD(std::size(final)),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            fail("cannot follow the link");
        if (length >= std::size(final))
            refuse("cannot follow the link: its path is too long");
        // Already free of links, and in the extended form.
        place = placeOf(std::wstring(final, length));
        attributes = GetFileAttributesW(place.path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            fail("cannot reach the file");
    }
    return std::make_unique<WindowsTarget>(std::move(place), true, attributes);
}

QString stateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvane");
}

} // namespace SaveSteps
