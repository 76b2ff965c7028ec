// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Faults injected into the Windows file calls that saving makes. Qt's own file calls live in
// its DLLs and are left alone: the stand-ins take the place of the calls that this executable
// imports from kernel32 (the program's code is linked into it), so only the program's own
// save meets them. A fault fires once, then is gone; one given a folder fires only for files
// in it, so that the copy of a file's old bytes kept elsewhere is made undisturbed.
enum class WindowsCall {
    None,
    Write, // WriteFile: the bytes up to `allowed` go through, the write crossing them is cut
           // short there, and the next one fails
    Flush, // FlushFileBuffers
    Close, // CloseHandle of a file: the handle is released, the call fails
    Replace, // ReplaceFileW, with nothing done
    ReplaceAfterBackup, // ReplaceFileW, having given the old file the backup name
    Move, // MoveFileExW
    CreateNew, // CreateFileW of a new file: the folder refuses it (a write in place follows)
};

struct WindowsFault {
    WindowsCall call = WindowsCall::None;
    qint64 allowed = 0;
    unsigned long error = 0; // a Windows error code; 0: the call's usual one
    QString folder; // empty: any file
};

void armWindowsFault(const WindowsFault &fault);
void disarmWindowsFault();

// Arms a fault for as long as it lives. A second fault can be armed beside the first, for a
// save that is refused one way and then fails another.
class ScopedWindowsFault
{
public:
    explicit ScopedWindowsFault(const WindowsFault &fault, const WindowsFault &also = {});
    ScopedWindowsFault(const ScopedWindowsFault &) = delete;
    ScopedWindowsFault &operator=(const ScopedWindowsFault &) = delete;
    ~ScopedWindowsFault() { disarmWindowsFault(); }
};
