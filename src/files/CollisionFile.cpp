#include "files/CollisionFile.h"

#include "platform/ToolkitError.h"

#include <QSaveFile>

#include <cstdlib>

namespace {

void appendLine(QByteArray &out, int value)
{
    char digits[8];
    int count = 0;
    for (unsigned magnitude = unsigned(std::abs(value)); count == 0 || magnitude != 0;
         magnitude /= 10)
        digits[count++] = char('0' + magnitude % 10);
    out.append(value < 0 ? '-' : ' ');
    while (count > 0)
        out.append(digits[--count]);
    out.append(" \r\n", 3);
}

} // namespace

QByteArray collisionFileText(const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    QByteArray out;
    out.reserve((2 * qsizetype(lastVertex) + 3) * 9);
    appendLine(out, lastVertex);
    for (int k = 0; k <= lastVertex; ++k) {
        appendLine(out, vertices[k].X);
        appendLine(out, vertices[k].Y);
    }
    return out;
}

void replaceFileContents(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot create the file");
    // flush() before commit(): a small write still in the buffer can fail on a full disk
    // inside commit() without commit() reporting it. The destructor discards what was written.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot write the file");
}
