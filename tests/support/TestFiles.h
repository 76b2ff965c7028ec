// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QTemporaryDir;

// Writes the bytes to a new file in the folder; returns its path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// The picture as Qt's own writer encodes it, at the writer's own quality unless one is given.
QByteArray encodedPicture(const QImage &picture, const char *format, bool progressive = false, int quality = -1);

// A picture of noise from a seed, every pixel different from its neighbours.
QImage noisePicture(QSize size, quint32 seed = 7);

// The checksum of a PNG chunk, over its type and data.
quint32 pngCrc(const char *data, qsizetype size);

// A PNG chunk: its length, type, data and checksum.
QByteArray pngChunk(const char *type, const QByteArray &data);

// A zlib stream of the data, as a PNG holds its pixels.
QByteArray zlibStream(const QByteArray &data);

// An interlaced PNG of 8-bit RGB, or of a palette of `bits` a pixel for a Format_Indexed8
// picture (Qt's writer writes none).
QByteArray interlacedPng(const QImage &picture, int bits = 8);

// An 8-bit RGB PNG, RGBA for a picture with alpha, every row of which has the one filter
// (0 none, 1 sub, 2 up, 3 average, 4 Paeth).
QByteArray pngFilteredWith(const QImage &picture, int filter);

// A PNG of Qt's writer whose header then claims another size (its checksum made to match).
QByteArray pngClaiming(const QImage &picture, QSize claimed);

// A JPEG of Qt's writer whose frame header then claims another size.
QByteArray jpegClaiming(const QImage &picture, QSize claimed, bool progressive);
// Writes the bytes to the path, replacing what was there. A file that cannot be written ends
// the test run: every check after it would be about the wrong file.
void writeFile(const QString &path, const QByteArray &bytes);

// The file's bytes, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &path);
