// SPDX-License-Identifier: MIT
// Safe saving where the POSIX calls are not there: Qt's save file, which writes beside the
// target and renames over it. It neither keeps the owner nor falls back to writing in place;
// a Windows build would use ReplaceFileW for both.
#include "platform/SafeSave.h"

#include "platform/SaveSteps.h"
#include "platform/ToolkitError.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

void saveFileSafely(const QString &path, QByteArrayView bytes)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "not a regular file");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit())
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot write the file");
}

namespace SaveSteps {

QString stateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

} // namespace SaveSteps

// Nothing is ever written in place here.
QStringList copiesOfOldBytes(const QString &)
{
    return {};
}
