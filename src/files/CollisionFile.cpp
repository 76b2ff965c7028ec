// SPDX-License-Identifier: MIT
#include "files/CollisionFile.h"

#include "platform/SafeSave.h"

#include <charconv>
#include <cstring>

namespace {

// The longest line: "-32768 \r\n".
constexpr qsizetype LongestLine = 9;

// The sign position is a blank for a value of 0 or more; std::to_chars writes the "-".
char *putLine(char *out, int value)
{
    if (value >= 0)
        *out++ = ' ';
    out = std::to_chars(out, out + 6, value).ptr;
    std::memcpy(out, " \r\n", 3);
    return out + 3;
}

} // namespace

QByteArray collisionFileText(const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    QByteArray text((2 * qsizetype(lastVertex) + 3) * LongestLine, Qt::Uninitialized);
    char *out = putLine(text.data(), lastVertex);
    for (int k = 0; k <= lastVertex; ++k) {
        out = putLine(out, vertices[k].X);
        out = putLine(out, vertices[k].Y);
    }
    text.truncate(out - text.constData());
    return text;
}

void saveCollisionFile(const QString &path, const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    saveFileSafely(path, collisionFileText(vertices, lastVertex));
}
