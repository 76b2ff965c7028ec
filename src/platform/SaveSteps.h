// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// The system's own steps of a safe save, one set for each system (SaveStepsPosix.cpp,
// SaveStepsWindows.cpp). The policy over them, what is tried in which order and what is put
// back, is SafeSave.cpp's alone. Every step throws ToolkitError naming its cause, the
// system's own error included.
namespace SaveSteps {

// A file that the save has open, closed unchecked if it goes out of scope still open.
class File
{
public:
    virtual ~File() = default;
    // Every byte, from the current position on.
    virtual void write(QByteArrayView bytes) = 0;
    // On the disk, not only in the system's cache.
    virtual void sync() = 0;
    // Checked: some file systems (network ones, FUSE) report a failed write or a full quota
    // only here.
    virtual void close() = 0;
};

// The new contents, in a file beside the target until they take its name. Whatever is left
// of it when it goes out of scope is removed.
class NewFile : public File
{
public:
    // The old file's owner, group and mode where the system keeps them on the file and the
    // process may set them; nothing where taking the name carries them over.
    virtual void keepTheOldFilesMarks() = 0;
    // Puts the closed file in the target's place in one step. False when the folder or the
    // target forbids replacing it (the folder's permissions, a sticky folder, a target that
    // is a mount point or on another file system): the target is then as it was.
    virtual bool takeTheTargetsName() = 0;
};

// The target itself, opened to be written in place: the same file as was resolved.
class InPlaceFile : public File
{
public:
    virtual bool isOpen() const = 0;
    virtual qint64 size() = 0;
    virtual QByteArray readAll() = 0;
    // Room for `size` bytes before an old byte is touched, where the file system can promise
    // it; nothing where it cannot.
    virtual void reserve(qint64 size) = 0;
    virtual void rewind() = 0;
    virtual void cutTo(qint64 size) = 0;
};

// Where a save goes once links are followed, and what is there now.
class Target
{
public:
    virtual ~Target() = default;
    virtual bool exists() const = 0;
    // Anything else (a folder, a device, a FIFO, a name the system keeps for a device) is
    // never opened.
    virtual bool isRegularFile() const = 0;
    // No write permission for anyone, the read-only attribute, or one the user may not write.
    virtual bool isReadOnly() const = 0;
    // The file's own name and its whole path once links are followed.
    virtual QString name() const = 0;
    virtual QString path() const = 0;
    // A new file beside the target; null when the folder's permissions forbid one.
    virtual std::unique_ptr<NewFile> createBeside() = 0;
    // So that a new name in the folder survives a power cut; nothing where taking the name
    // was written through.
    virtual void syncFolder() = 0;
    virtual std::unique_ptr<InPlaceFile> openInPlace() = 0;
};

std::unique_ptr<Target> resolve(const QString &path);

// The user's own folder for what the program keeps between runs, where a file's old bytes
// wait while it is written in place.
QString stateFolder();

} // namespace SaveSteps
