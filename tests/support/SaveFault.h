// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A failing step of a save, said the same way for every system, so that one table of faults
// runs against each system's steps. Each system's fault injection makes it with its own
// calls (FaultInjection.cpp, FaultInjectionWindows.cpp).
enum class SaveStep {
    None,
    Write, // the bytes up to `allowed` go through, the write crossing them is cut short there,
           // and the next one fails
    Sync, // fsync(), FlushFileBuffers()
    Close, // the handle is released, the call fails
    TakeName, // the new file taking the target's name: renameat(), ReplaceFileW(), MoveFileExW()
    // Steps of one system only.
    NameTemporaryFile, // POSIX: an unnamed temporary file given a name, linkat()
    TakeNameAfterBackup, // Windows: ReplaceFileW failing once the old file has the backup name
};

enum class SaveError {
    Io,
    DiskFull,
    Quota,
    // The target cannot be replaced where it is, as a file that is a mount point: EBUSY,
    // ERROR_UNABLE_TO_REMOVE_REPLACED.
    CannotReplace,
};

struct SaveFault {
    SaveStep step = SaveStep::None;
    qint64 allowed = 0;
    SaveError error = SaveError::Io;
};

// Arms a fault for the files of one folder for as long as it lives; it fires once.
class ScopedSaveFault
{
public:
    ScopedSaveFault(const SaveFault &fault, const QString &folder);
    ScopedSaveFault(const ScopedSaveFault &) = delete;
    ScopedSaveFault &operator=(const ScopedSaveFault &) = delete;
    ~ScopedSaveFault();
};

// The file's identity on its volume: the same after a write in place, new after a replace.
quint64 fileIdentity(const QString &path);
