// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <cerrno>

// Faults injected into the file-system calls that saving and loading make, for files in one
// folder. An executable that links FaultInjection.cpp defines write(), read(), fsync(), close(),
// linkat(), renameat(), ftruncate(), open() and openat() itself; its definitions stand in for the
// C library's for every caller in the process (Qt's file engine included), and call through to
// them when no fault applies.
enum class FaultyCall {
    None,
    Write, // the bytes up to `allowed` go through, the write crossing them is cut short there,
           // and the next one fails
    Sync, // fsync() of a file in the folder
    Close, // close() of a file in the folder: the descriptor is released, the call fails
    Link, // giving an unnamed temporary file a name in the folder
    Rename, // renaming within the folder
    SyncFolder, // fsync() of the folder itself
    Truncate, // ftruncate() of a file in the folder: the end of a write in place
    Open, // open() of a file in the folder, as of one the user may not read: every one fails
          // until the fault is disarmed
    // read() of a file in the folder, on any thread (a picture decodes on one of its own), as at
    // a damaged block: the bytes before offset `allowed` go through, a read crossing it is cut
    // short there, and every read from there on fails until the fault is disarmed.
    Read,
};

struct Fault {
    FaultyCall call = FaultyCall::None;
    QString folder;
    qint64 allowed = 0;
    int error = EIO;
    // Instead of failing, create this file and wait until killed.
    QString hangMarker;
};

// Arms a fault for the calling thread; it fires once (or hangs), then is gone. An open fault
// stays, and so does a read fault, for every thread.
void armFault(const Fault &fault);
void disarmFault();

// Whether the file system's unnamed temporary files (O_TMPFILE) are there; without them the
// process sees what it would on a file system that has none.
void setUnnamedTemporaryFiles(bool available);

// A fault for a child process, through its environment; the child arms it with
// armFaultFromEnvironment().
void describeFault(QProcessEnvironment &environment, const Fault &fault, bool unnamedTemporaryFiles = true);
void armFaultFromEnvironment();

// Arms a fault for as long as it lives.
class ScopedFault
{
public:
    explicit ScopedFault(const Fault &fault) { armFault(fault); }
    ScopedFault(const ScopedFault &) = delete;
    ScopedFault &operator=(const ScopedFault &) = delete;
    ~ScopedFault()
    {
        disarmFault();
        setUnnamedTemporaryFiles(true);
    }
};
