// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Replaces the contents of the file at `path` with `bytes`, or creates it, so that a failure
// at any step leaves an existing file as it was. Throws ToolkitError on any failure, its
// message naming the path, the step that failed and the system's cause. The policy is
// SafeSave.cpp's, the same everywhere; each system's calls are its SaveSteps.
//
// - Only a regular file is replaced. A symbolic link is followed: the file it points at gets
//   the new contents and the link stays. Anything else (a folder, a device, a FIFO, a socket,
//   or a link to one) is refused without being opened. A file the user may not write, and one
//   without any write permission bit (for root too), is refused as read-only.
// - The new contents go to a temporary file in the same folder, are synced, and take the
//   file's name in one rename; the folder is synced after it. The new file keeps the old
//   one's owner, group and permission bits wherever the process may set them. Hard links to
//   the old file keep the old contents, and extended attributes and ACLs are not carried over.
// - Where the folder's permissions forbid that (a writable file in a folder the user may not
//   write, another user's file in a sticky folder), or the target cannot be renamed over (a
//   mount point), the file is written in place, with every write, the sync and the close
//   checked; on a failure its old bytes are written back. Before the write, the old bytes are
//   copied to a synced file in the user's state folder (SaveSteps::stateFolder()), removed
//   once the new contents are synced: a kill in the middle leaves that copy to restore from.
//   A file larger than 64 MiB, or one that may not be read, is not written in place.
//
// On POSIX systems a temporary file is given a name only for the moment before the rename,
// where the file system has unnamed temporary files; elsewhere it is named from the start.
//
// On Windows the file is flushed with FlushFileBuffers and put in place with ReplaceFileW,
// which keeps the old file's attributes and security descriptor instead of its owner and
// mode; a new file takes its name with MoveFileExW, written through. A read-only file and a
// device name (NUL, COM1) are refused.
void saveFileSafely(const QString &path, QByteArrayView bytes);

// The copies of the file's old bytes that writes of it in place left behind, each from a save
// that never ended (killed, or cut off by a power cut), oldest first; empty when there are none.
QStringList copiesOfOldBytes(const QString &path);
