#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Writes the bytes to a new file in the folder; returns its path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// Writes the bytes to the path, replacing what was there. A file that cannot be written ends
// the test run: every check after it would be about the wrong file.
void writeFile(const QString &path, const QByteArray &bytes);

// The file's bytes, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &path);
