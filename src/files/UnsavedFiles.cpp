// SPDX-License-Identifier: MIT
#include "files/UnsavedFiles.h"

#include "platform/SaveSteps.h"
#include "platform/ToolkitError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Enough for any sessions that start in one second with one picture.
constexpr int MostAttempts = 100;
constexpr qsizetype LongestStem = 64;

// Letters and digits of any script are fine in a name on every system; the characters that
// one of them forbids (":", "\", "*"), blanks and dots (a leading one hides a file) are not.
QString safeStem(const QString &picture)
{
    const QList<uint> points = QFileInfo(picture).completeBaseName().toUcs4();
    QString stem;
    for (qsizetype i = 0; i < std::min(points.size(), LongestStem); ++i) {
        const char32_t c = points[i];
        const bool kept = QChar::isLetterOrNumber(c) || c == u'-' || c == u'_';
        stem += kept ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
    }
    return stem.isEmpty() ? QStringLiteral("outline") : stem;
}

// The time and the attempt of a name of the pattern, which sort as the names were claimed.
const QRegularExpression &namePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^.+-(\\d{8}-\\d{6})(?:-(\\d+))?\\.txt$"));
    return pattern;
}

} // namespace

QString unsavedFolder()
{
    return SaveSteps::stateFolder() + QStringLiteral("/unsaved");
}

QString unsavedFileName(const QString &picture, const QDateTime &at, int attempt)
{
    QString name = safeStem(picture) + u'-' + QLocale::c().toString(at, QStringLiteral("yyyyMMdd-HHmmss"));
    if (attempt > 1)
        name += u'-' + QString::number(attempt);
    return name + QStringLiteral(".txt");
}

QString claimUnsavedFile(const QString &folder, const QString &picture, const QDateTime &at)
{
    if (!QDir().mkpath(folder))
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot make the folder " + folder.toStdString());
    // The outlines are the user's own work.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (int attempt = 1; attempt <= MostAttempts; ++attempt) {
        QFile file(folder + u'/' + unsavedFileName(picture, at, attempt));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (!file.exists())
            failFileAccess("cannot make " + file.fileName().toStdString(), file.errorString().toStdString());
    }
    throw ToolkitError(ToolkitErrorNumber::FileAccess, "every name for the unsaved outline is taken in " + folder.toStdString());
}

void keepNewestUnsavedFiles(const QString &folder, int kept, const QString &own)
{
    struct Found {
        QString stamp;
        int attempt;
        QString path;
    };
    std::vector<Found> others;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = namePattern().match(entry.fileName());
        if (match.hasMatch() && entry.absoluteFilePath() != QFileInfo(own).absoluteFilePath())
            others.push_back({match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt(),
                              entry.absoluteFilePath()});
    }
    const auto newerFirst = [](const Found &a, const Found &b) {
        return std::tie(a.stamp, a.attempt) > std::tie(b.stamp, b.attempt);
    };
    std::sort(others.begin(), others.end(), newerFirst);
    for (size_t i = size_t(std::max(kept - 1, 0)); i < others.size(); ++i)
        QFile::remove(others[i].path);
}
