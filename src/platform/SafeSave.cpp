// SPDX-License-Identifier: MIT
// The safe save's policy, the same on every system: replace the file in one step, or, where
// that is forbidden, write it in place with a synced copy of its old bytes kept until the new
// ones are on the disk, and put the old bytes back on any failure. The system's calls are
// its steps' (SaveSteps.h).
#include "platform/SafeSave.h"

#include "platform/SaveSteps.h"
#include "platform/ToolkitError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace SaveSteps;

namespace {

[[noreturn]] void fail(const char *what)
{
    throw ToolkitError(ToolkitErrorNumber::FileAccess, what);
}

// Old bytes are kept in memory while a file is written in place, so that they can be put
// back; a file larger than this is not written in place at all.
constexpr qint64 LargestInPlace = 64 * 1024 * 1024;

enum class Outcome { Replaced, CannotReplace };

Outcome replace(Target &target, QByteArrayView bytes)
{
    const std::unique_ptr<NewFile> file = target.createBeside();
    if (!file)
        return Outcome::CannotReplace;
    file->write(bytes);
    if (target.exists())
        file->keepTheOldFilesMarks();
    file->sync();
    file->close();
    if (!file->takeTheTargetsName())
        return Outcome::CannotReplace;
    target.syncFolder();
    return Outcome::Replaced;
}

// The old bytes of a file written in place wait in the user's state folder, under the file's
// name and a tag of its whole path ("outline.txt.1a2b3c4d"), then "-2", "-3"... beside a copy
// that an earlier kill left.
QString copiesFolder()
{
    return stateFolder() + QStringLiteral("/backups");
}

QString copyStem(const Target &target)
{
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(target.path().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    qsizetype keep = qMin(target.name().size(), qsizetype(64));
    if (keep > 0 && target.name()[keep - 1].isHighSurrogate())
        --keep;
    return copiesFolder() + u'/' + target.name().left(keep) + u'.' + tag;
}

constexpr int MostCopies = 100;

QString copyName(const QString &stem, int attempt)
{
    return attempt == 1 ? stem : stem + QStringLiteral("-%1").arg(attempt);
}

// The old bytes of a file about to be written in place, on the disk: after a kill or a power
// cut in the middle of the write they are there to put back.
class Backup
{
public:
    Backup(const Target &target, const QByteArray &old)
    {
        const QString folder = copiesFolder();
        if (!QDir().mkpath(folder))
            fail("cannot make the folder for the old bytes");
        // Someone else's old bytes may be in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString stem = copyStem(target);
        // An earlier copy left by a kill holds bytes that may be needed still: never over it.
        for (int attempt = 1; attempt <= MostCopies; ++attempt) {
            const QString path = copyName(stem, attempt);
            const std::unique_ptr<Target> copy = resolve(path);
            if (copy->exists())
                continue;
            if (replace(*copy, old) != Outcome::Replaced)
                fail("cannot keep a copy of the old bytes");
            path_ = path;
            return;
        }
        fail("too many copies of old bytes for this file");
    }
    Backup(const Backup &) = delete;
    Backup &operator=(const Backup &) = delete;

    // Once the file holds bytes of its own again, new or old, on the disk.
    void remove() { QFile::remove(path_); }

private:
    QString path_;
};

void putContents(InPlaceFile &file, QByteArrayView bytes)
{
    file.rewind();
    file.write(bytes);
    file.cutTo(bytes.size());
    file.sync();
}

// Best effort: the save has failed already, and this is all that can be done for the file.
// Tells whether the old bytes are back on the disk.
bool putBack(Target &target, std::unique_ptr<InPlaceFile> &file, const QByteArray &old)
{
    try {
        if (!file->isOpen())
            file = target.openInPlace();
        putContents(*file, old);
        file->close();
        return true;
    } catch (const ToolkitError &) {
        return false;
    }
}

void writeInPlace(Target &target, QByteArrayView bytes)
{
    std::unique_ptr<InPlaceFile> file = target.openInPlace();
    if (file->size() > LargestInPlace)
        fail("the file is too large to rewrite in place");
    const QByteArray old = file->readAll();
    Backup backup(target, old);
    try {
        file->reserve(bytes.size());
        putContents(*file, bytes);
        file->close();
    } catch (const ToolkitError &) {
        if (putBack(target, file, old))
            backup.remove();
        throw;
    }
    backup.remove();
}

void save(const QString &path, QByteArrayView bytes)
{
    const std::unique_ptr<Target> target = resolve(path);
    if (target->exists()) {
        if (!target->isRegularFile())
            fail("not a regular file");
        if (target->isReadOnly())
            fail("the file is read-only");
    }
    if (replace(*target, bytes) == Outcome::Replaced)
        return;
    if (!target->exists())
        fail("the folder refuses new files");
    writeInPlace(*target, bytes);
}

} // namespace

QStringList copiesOfOldBytes(const QString &path)
{
    QStringList copies;
    try {
        const QString stem = copyStem(*resolve(path));
        for (int attempt = 1; attempt <= MostCopies; ++attempt) {
            const QString copy = copyName(stem, attempt);
            if (resolve(copy)->exists())
                copies.append(copy);
        }
    } catch (const ToolkitError &) {
        // A name that cannot be followed to a file has no copies either.
    }
    return copies;
}

void saveFileSafely(const QString &path, QByteArrayView bytes)
{
    try {
        save(path, bytes);
    } catch (const ToolkitError &error) {
        throw ToolkitError(error.number, path.toStdString() + ": " + error.what());
    }
}
