// SPDX-License-Identifier: MIT
// The collision file writer, on any outline: its text (and the same saved to a file) is read
// back by an independent reader and must give back every value.
#include "files/CollisionFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the file as game code does, and insists on the line form: a blank or '-', digits
// without a leading zero, a blank, CR LF.
std::vector<int> readBack(const QByteArray &text)
{
    std::vector<int> values;
    const char *p = text.constData();
    const char *const end = p + text.size();
    while (p < end) {
        const bool negative = *p == '-';
        if (*p != ' ' && *p != '-')
            std::abort();
        ++p;
        const char *digits = p;
        long value = 0;
        while (p < end && *p >= '0' && *p <= '9')
            value = value * 10 + (*p++ - '0');
        const long length = p - digits;
        if (length == 0 || length > 5 || (length > 1 && *digits == '0') || (negative && value == 0))
            std::abort();
        if (end - p < 3 || std::memcmp(p, " \r\n", 3) != 0)
            std::abort();
        p += 3;
        values.push_back(int(negative ? -value : value));
    }
    return values;
}

std::unique_ptr<QTemporaryDir> folder;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int16_t lastVertex = int16_t((data[0] | data[1] << 8) & 0x7fff);
    std::vector<Vertex> vertices(size_t(lastVertex) + 1);
    // The input's further bytes, over and over, are the coordinates.
    const size_t coordinates = size - 2;
    const auto byte = [&](size_t i) -> int { return coordinates ? data[2 + i % coordinates] : 0; };
    for (size_t k = 0; k < vertices.size(); ++k) {
        vertices[k].X = int16_t(byte(4 * k) | byte(4 * k + 1) << 8);
        vertices[k].Y = int16_t(byte(4 * k + 2) | byte(4 * k + 3) << 8);
    }

    const QByteArray text = collisionFileText(vertices, lastVertex);
    const std::vector<int> values = readBack(text);
    if (values.size() != 2 * size_t(lastVertex) + 3 || values[0] != lastVertex)
        std::abort();
    for (size_t k = 0; k < vertices.size(); ++k)
        if (values[1 + 2 * k] != vertices[k].X || values[2 + 2 * k] != vertices[k].Y)
            std::abort();

    // Saved to a file, the bytes are the same.
    if (data[0] & 0x80) {
        if (!folder)
            folder = std::make_unique<QTemporaryDir>();
        const QString path = folder->filePath(QStringLiteral("outline.txt"));
        saveCollisionFile(path, vertices, lastVertex);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != text)
            std::abort();
    }
    return 0;
}
