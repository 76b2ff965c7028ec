// SPDX-License-Identifier: MIT
#include "files/OutlineFile.h"

#include "files/ReaderVertices.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <quorvane/collision_reader.hpp>

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(outlineFileLog, "quorvane.files.outline", QtWarningMsg)

namespace {

[[noreturn]] void refuse(int number, const QString &path, const std::string &why)
{
    qCInfo(outlineFileLog, "%s: %s", qPrintable(path), why.c_str());
    throw ToolkitError(number, why);
}

} // namespace

std::vector<Vertex> readOutlineFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    if (file.size() > qint64(quorvane::max_file_bytes))
        refuse(ToolkitErrorNumber::FileAccess, path, "larger than the largest collision file");
    // One byte more than the size tells a file that grew since its size was read.
    QByteArray bytes(file.size() + 1, Qt::Uninitialized);
    qint64 held = 0;
    for (qint64 got; held < bytes.size() && (got = file.read(bytes.data() + held, bytes.size() - held)) != 0; held += got)
        if (got < 0)
            refuse(ToolkitErrorNumber::FileAccess, path, "cannot read the file");
    if (held == bytes.size())
        refuse(ToolkitErrorNumber::FileAccess, path, "the file grew while it was read");

    const quorvane::CollisionResult outline = quorvane::parse_collision(bytes.constData(), size_t(held));
    if (!outline)
        refuse(ToolkitErrorNumber::InvalidFileFormat, path, outline.error->what());
    return modelVertices(outline.vertices);
}
