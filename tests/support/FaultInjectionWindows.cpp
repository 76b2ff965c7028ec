// SPDX-License-Identifier: MIT
// Linked into a test executable only: the stand-ins take the place of the executable's own
// imports from kernel32, which the program's code, linked into it, calls through.
#include "support/FaultInjectionWindows.h"

#include <QtGlobal>

#include <array>
#include <cstring>

#include <windows.h>

namespace {

std::array<WindowsFault, 2> armed;
qint64 writtenSoFar = 0;

decltype(&WriteFile) realWriteFile;
decltype(&FlushFileBuffers) realFlushFileBuffers;
decltype(&CloseHandle) realCloseHandle;
decltype(&ReplaceFileW) realReplaceFileW;
decltype(&MoveFileExW) realMoveFileExW;
decltype(&CreateFileW) realCreateFileW;

// The armed fault for a call, or null.
WindowsFault *faultFor(WindowsCall call)
{
    for (WindowsFault &fault : armed) {
        if (fault.call == call)
            return &fault;
    }
    return nullptr;
}

BOOL fire(WindowsFault *fault, DWORD usual)
{
    SetLastError(fault->error ? DWORD(fault->error) : usual);
    *fault = {};
    return FALSE;
}

bool isDiskFile(HANDLE file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

BOOL WINAPI writeFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    WindowsFault *fault = faultFor(WindowsCall::Write);
    if (!fault || !isDiskFile(file))
        return realWriteFile(file, bytes, count, written, overlapped);
    if (writtenSoFar >= fault->allowed) {
        writtenSoFar = 0;
        if (written)
            *written = 0;
        return fire(fault, ERROR_DISK_FULL);
    }
    const DWORD part = DWORD(qMin<qint64>(count, fault->allowed - writtenSoFar));
    const BOOL done = realWriteFile(file, bytes, part, written, overlapped);
    if (done && written)
        writtenSoFar += *written;
    return done;
}

BOOL WINAPI flushFileBuffers(HANDLE file)
{
    WindowsFault *fault = faultFor(WindowsCall::Flush);
    if (!fault || !isDiskFile(file))
        return realFlushFileBuffers(file);
    return fire(fault, ERROR_IO_DEVICE);
}

BOOL WINAPI closeHandle(HANDLE handle)
{
    WindowsFault *fault = faultFor(WindowsCall::Close);
    if (!fault || !isDiskFile(handle))
        return realCloseHandle(handle);
    realCloseHandle(handle);
    return fire(fault, ERROR_NETNAME_DELETED);
}

BOOL WINAPI replaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                         LPVOID exclude, LPVOID reserved)
{
    if (WindowsFault *fault = faultFor(WindowsCall::Replace))
        return fire(fault, ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    if (WindowsFault *fault = faultFor(WindowsCall::ReplaceAfterBackup)) {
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
    if (WindowsFault *fault = faultFor(WindowsCall::Move))
        return fire(fault, ERROR_ACCESS_DENIED);
    return realMoveFileExW(from, to, flags);
}

HANDLE WINAPI createFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD attributes, HANDLE templateFile)
{
    WindowsFault *fault = faultFor(WindowsCall::CreateNew);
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
