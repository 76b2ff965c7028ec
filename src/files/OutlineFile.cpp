// SPDX-License-Identifier: MIT
#include "files/OutlineFile.h"

#include "files/ReaderVertices.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <quorvane/collision_reader.hpp>

#include <QFile>

// Loads a whole collision file into memory, with its size checked before and after the read, and
// lets the library's parser judge the bytes. The parser's own error text becomes the message of
// the thrown ToolkitError.
std::vector<Vertex> readOutlineFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    if (file.size() > qint64(quorvane::max_file_bytes))
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "larger than the largest collision file");
    // One byte more than the size tells a file that grew since its size was read.
    QByteArray bytes(file.size() + 1, Qt::Uninitialized);
    qint64 held = 0;
    // A read may return fewer bytes than asked for, so this repeats until one returns 0 or the
    // buffer is full.
    for (qint64 got; held < bytes.size() && (got = readFromFile(file, bytes.data() + held, bytes.size() - held)) != 0;)
        held += got;
    // A 100-byte file gets a 101-byte buffer, so a full buffer means growth.
    if (held == bytes.size())
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "the file grew while it was read");

    const quorvane::CollisionResult outline = quorvane::parse_collision(bytes.constData(), size_t(held));
    if (!outline)
        throw ToolkitError(ToolkitErrorNumber::InvalidFileFormat, outline.error->what());
    return modelVertices(outline.vertices);
}
