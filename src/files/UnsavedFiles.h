// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// The folder where outlines not yet saved are kept as collision files, one for each session
// that had edits: unsaved/ in the user's state folder (SaveSteps::stateFolder()).
QString unsavedFolder();

// The name of such a file: the picture's name without its extension (or "outline" without a
// picture), its letters and digits kept and anything else made "_", then the time, then the
// attempt from the second on: "hero-20270102-183012.txt", "hero-20270102-183012-2.txt".
QString unsavedFileName(const QString &picture, const QDateTime &at, int attempt = 1);

// A new, empty file of that name in the folder, made if need be, taken in one step so that
// two sessions never share one; a name already there is never touched, the next attempt's
// is taken instead. Returns its path; throws ToolkitError when there is none to be had.
QString claimUnsavedFile(const QString &folder, const QString &picture, const QDateTime &at);

// Removes the oldest of the folder's unsaved files, by the time in their names, so that `kept`
// are left, `own` among them; files named otherwise are never touched.
void keepNewestUnsavedFiles(const QString &folder, int kept, const QString &own);
