// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of its own, for the disk failures that saving must survive. Mounting needs
// root; where it fails, mounted() is false and the test skips.
class TinyFilesystem
{
public:
    explicit TinyFilesystem(qint64 bytes);
    ~TinyFilesystem();

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Fills every free byte with a file of its own.
    void fill();
    // Remounts it read-only: no file in it can be created or changed.
    bool makeReadOnly();
    // The names in it, but the filler.
    QStringList entries() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
