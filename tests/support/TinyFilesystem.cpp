// SPDX-License-Identifier: MIT
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>

#include <sys/mount.h>

namespace {

const QString Filler = QStringLiteral(".filler");

} // namespace

TinyFilesystem::TinyFilesystem(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    mounted_ = dir_.isValid()
               && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                          options.constData())
                      == 0;
}

TinyFilesystem::~TinyFilesystem()
{
    // A lazy detach works even while a file in it is still open, and it runs before dir_'s own
    // destructor removes the directory underneath.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void TinyFilesystem::fill()
{
    QFile filler(filePath(Filler));
    // Unbuffered, so that write() itself meets the full disk and the loops below end.
    filler.open(QIODevice::Append | QIODevice::Unbuffered);
    // The 4096-byte writes stop at the first short one; single bytes then take whatever room is
    // left.
    for (const QByteArray &chunk : {QByteArray(4096, 'f'), QByteArray(1, 'f')}) {
        while (filler.write(chunk) == chunk.size()) {
        }
    }
}

bool TinyFilesystem::makeReadOnly()
{
    return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY, nullptr)
           == 0;
}

QStringList TinyFilesystem::entries() const
{
    QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(Filler);
    return names;
}
