// SPDX-License-Identifier: MIT
// Linked into a test executable only: the stand-ins take the place of the executable's own
// imports from kernel32, which the program's code, linked into it, calls through.
#include "support/FaultInjectionWindows.h"
#include "support/SaveFault.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <array>
#include <cstring>

#include <windows.h>

namespace {

std::array<WindowsFault, 2> armed;
// Bytes that an armed write fault has let through. It returns to zero on arming, on disarming and
// when the fault fires.
qint64 writtenSoFar = 0;

decltype(&WriteFile) realWriteFile;
decltype(&FlushFileBuffers) realFlushFileBuffers;
decltype(&CloseHandle) realCloseHandle;
decltype(&ReplaceFileW) realReplaceFileW;
decltype(&MoveFileExW) realMoveFileExW;
decltype(&CreateFileW) realCreateFileW;

// A path in the native form, without the extended prefix, for comparing.
QString plainPath(QString path)
{
    // The UNC form is tested first because it starts with the shorter prefix too.
    // \\?\UNC\server\share loses 8 characters and becomes \\server\share, while \\?\C:\dir loses 4
    // and becomes C:\dir.
    if (path.startsWith(QStringLiteral("\\\\?\\UNC\\")))
        path = QStringLiteral("\\\\") + path.mid(8);
    else if (path.startsWith(QStringLiteral("\\\\?\\")))
        path = path.mid(4);
    return QDir::toNativeSeparators(path);
}

bool inFolder(const WindowsFault &fault, const QString &path)
{
    // The added separator keeps C:\save from matching C:\save2\a.txt. The folder was brought to
    // its native form on arming, so only the path needs converting.
    return fault.folder.isEmpty() || plainPath(path).startsWith(fault.folder + u'\\', Qt::CaseInsensitive);
}

QString pathOf(HANDLE file)
{
    wchar_t path[32768];
    // If the buffer is too small, the call returns the size it needs, hence the upper check. The
    // empty string given on failure lies in no folder.
    const DWORD length = GetFinalPathNameByHandleW(file, path, DWORD(std::size(path)),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return length > 0 && length < std::size(path) ? QString::fromWCharArray(path, int(length)) : QString();
}

// The armed fault for a call on a file of that path, or null.
WindowsFault *faultFor(WindowsCall call, const QString &path = {})
{
    for (WindowsFault &fault : armed) {
        if (fault.call == call && inFolder(fault, path))
            return &fault;
    }
    return nullptr;
}

WindowsFault *faultFor(WindowsCall call, HANDLE file)
{
    for (WindowsFault &fault : armed) {
        if (fault.call == call)
            return fault.folder.isEmpty() ? &fault : faultFor(call, pathOf(file));
    }
    return nullptr;
}

BOOL fire(WindowsFault *fault, DWORD usual)
{
    // The error is read before the next line empties the entry, which is what makes a fault fire
    // once. An error of 0 selects the call's usual code.
    SetLastError(fault->error ? DWORD(fault->error) : usual);
    *fault = {};
    return FALSE;
}

bool isDiskFile(HANDLE file)
{
    // CloseHandle and WriteFile also serve pipes, consoles and other handles, and those go
    // straight to the real call.
    return GetFileType(file) == FILE_TYPE_DISK;
}

BOOL WINAPI writeFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    WindowsFault *fault = isDiskFile(file) ? faultFor(WindowsCall::Write, file) : nullptr;
    if (!fault)
        return realWriteFile(file, bytes, count, written, overlapped);
    // With 10 bytes allowed, two writes of 8 go through as 8 and 2, and the third fails with
    // nothing written. With 0 allowed, the first write fails.
    if (writtenSoFar >= fault->allowed) {
        writtenSoFar = 0;
        if (written)
            *written = 0;
        return fire(fault, ERROR_DISK_FULL);
    }
    // A write that crosses the limit still reports success, so the caller learns of the cut only
    // from the count.
    const DWORD part = DWORD(qMin<qint64>(count, fault->allowed - writtenSoFar));
    const BOOL done = realWriteFile(file, bytes, part, written, overlapped);
    if (done && written)
        writtenSoFar += *written;
    return done;
}

BOOL WINAPI flushFileBuffers(HANDLE file)
{
    WindowsFault *fault = isDiskFile(file) ? faultFor(WindowsCall::Flush, file) : nullptr;
    if (!fault)
        return realFlushFileBuffers(file);
    return fire(fault, ERROR_IO_DEVICE);
}

BOOL WINAPI closeHandle(HANDLE handle)
{
    // The fault is looked up while the handle is still open, because its path cannot be asked for
    // after the real close.
    WindowsFault *fault = isDiskFile(handle) ? faultFor(WindowsCall::Close, handle) : nullptr;
    if (!fault)
        return realCloseHandle(handle);
    realCloseHandle(handle);
    return fire(fault, ERROR_NETNAME_DELETED);
}

BOOL WINAPI replaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                         LPVOID exclude, LPVOID reserved)
{
    const QString path = QString::fromWCharArray(replaced);
    if (WindowsFault *fault = faultFor(WindowsCall::Replace, path))
        return fire(fault, ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    // The real move is called so that an armed Move fault does not catch it. Its flags of 0 make
    // it fail when the backup name is already taken, which ends the run.
    if (WindowsFault *fault = faultFor(WindowsCall::ReplaceAfterBackup, path)) {
        // As the system leaves it when the new file cannot take the name: the old one has
        // the backup's name, the new one its own.
        if (!backup || !realMoveFileExW(replaced, backup, 0))
            qFatal("ReplaceFileW: no backup name to move the old file to");
        return fire(fault, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    }
    return realReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI moveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (WindowsFault *fault = faultFor(WindowsCall::Move, QString::fromWCharArray(to)))
        return fire(fault, ERROR_ACCESS_DENIED);
    return realMoveFileExW(from, to, flags);
}

HANDLE WINAPI createFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD attributes, HANDLE templateFile)
{
    WindowsFault *fault = faultFor(WindowsCall::CreateNew, QString::fromWCharArray(name));
    // This does not go through fire(), which would clear the fault after one refusal.
    // OPEN_EXISTING and the other dispositions still reach the real call, so an existing file can
    // be opened.
    if (fault && (disposition == CREATE_NEW || disposition == CREATE_ALWAYS)) {
        // The folder refuses every new file for as long as the fault is armed.
        SetLastError(fault->error ? DWORD(fault->error) : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return realCreateFileW(name, access, share, security, disposition, attributes, templateFile);
}

// Puts `replacement` into this executable's import slot for kernel32's `name`.
template <typename Function>
void patchImport(const char *name, Function replacement, Function &original)
{
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    bool found = false;
    for (auto *module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         module->Name; ++module) {
        if (_stricmp(reinterpret_cast<const char *>(base + module->Name), "kernel32.dll") != 0)
            continue;
        if (!module->OriginalFirstThunk)
            qFatal("the executable's imports have no name table to patch by");
        // The two tables run in parallel. The loader overwrites the second with function
        // addresses, so the names are read from the first, and a zero entry ends the list.
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + module->OriginalFirstThunk);
        auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA *>(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), name) != 0)
                continue;
            DWORD protection;
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection);
            original = reinterpret_cast<Function>(addresses->u1.Function);
            addresses->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
            found = true;
        }
    }
    // A test whose fault cannot fire would pass without testing anything.
    if (!found)
        qFatal("the executable does not import %s from kernel32", name);
}

void patchOnce()
{
    static const bool patched = [] {
        patchImport("WriteFile", &writeFile, realWriteFile);
        patchImport("FlushFileBuffers", &flushFileBuffers, realFlushFileBuffers);
        patchImport("CloseHandle", &closeHandle, realCloseHandle);
        patchImport("ReplaceFileW", &replaceFileW, realReplaceFileW);
        patchImport("MoveFileExW", &moveFileExW, realMoveFileExW);
        patchImport("CreateFileW", &createFileW, realCreateFileW);
        return true;
    }();
    Q_UNUSED(patched);
}

} // namespace

void armWindowsFault(const WindowsFault &fault)
{
    patchOnce();
    writtenSoFar = 0;
    for (WindowsFault &slot : armed) {
        if (slot.call == WindowsCall::None) {
            slot = fault;
            // The canonical path resolves links, to match the final path that Windows reports for
            // a handle. The folder has to exist by now, since canonicalFilePath() gives an empty
            // string for a missing one.
            if (!fault.folder.isEmpty())
                slot.folder = QDir::toNativeSeparators(QFileInfo(fault.folder).canonicalFilePath());
            return;
        }
    }
    qFatal("two faults are armed already");
}

void disarmWindowsFault()
{
    armed = {};
    writtenSoFar = 0;
}

ScopedWindowsFault::ScopedWindowsFault(const WindowsFault &fault, const WindowsFault &also)
{
    disarmWindowsFault();
    armWindowsFault(fault);
    if (also.call != WindowsCall::None)
        armWindowsFault(also);
}

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD DiskQuotaExceeded = 1295;

ScopedSaveFault::ScopedSaveFault(const SaveFault &fault, const QString &folder)
{
    auto error = [&](DWORD usual) -> DWORD {
        switch (fault.error) {
        case SaveError::Io: return usual;
        case SaveError::DiskFull: return ERROR_DISK_FULL;
        case SaveError::Quota: return DiskQuotaExceeded;
        case SaveError::CannotReplace: return ERROR_UNABLE_TO_REMOVE_REPLACED;
        }
        return usual;
    };
    disarmWindowsFault();
    switch (fault.step) {
    case SaveStep::None:
        break;
    case SaveStep::Write:
        armWindowsFault({WindowsCall::Write, fault.allowed, error(ERROR_IO_DEVICE), folder});
        break;
    case SaveStep::Sync:
        armWindowsFault({WindowsCall::Flush, 0, error(ERROR_IO_DEVICE), folder});
        break;
    case SaveStep::Close:
        armWindowsFault({WindowsCall::Close, 0, error(ERROR_NETNAME_DELETED), folder});
        break;
    case SaveStep::TakeName:
        // Whichever of the two the save makes: over an old file or for a new one.
        armWindowsFault({WindowsCall::Replace, 0, error(ERROR_UNABLE_TO_MOVE_REPLACEMENT), folder});
        // These two fill the array. The one that does not fire stays armed until the destructor
        // clears it.
        armWindowsFault({WindowsCall::Move, 0, error(ERROR_ACCESS_DENIED), folder});
        break;
    case SaveStep::TakeNameAfterBackup:
        armWindowsFault({WindowsCall::ReplaceAfterBackup, 0, error(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), folder});
        break;
    case SaveStep::NameTemporaryFile:
        qFatal("no such step of a save here");
    }
}

ScopedSaveFault::~ScopedSaveFault()
{
    disarmWindowsFault();
}

quint64 fileIdentity(const QString &path)
{
    HANDLE file = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    // The index is unique within one volume, so only identities from the same volume can be
    // compared. A high part of 1 and a low part of 5 give 4294967301, and 0 means that the file
    // could not be opened or queried.
    return known ? (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow : 0;
}
