#include "files/CollisionFile.h"

#include "platform/ToolkitError.h"

#include <QSaveFile>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace {

// The longest line: "-32768 \r\n".
constexpr qsizetype LongestLine = 9;

// Every magnitude's digits followed by " \r\n" fit in 8 bytes, so a line is its sign and
// one 8-byte copy from a table, made once at the first save. The copy may run past the line
// into room the next line overwrites.
struct LineTable {
    uint64_t tail[32769]; // digits, blank, CR, LF; the first byte lowest
    uint8_t length[32769];
};

LineTable makeLineTable()
{
    LineTable table{};
    for (unsigned magnitude = 0; magnitude <= 32768; ++magnitude) {
        char digits[5];
        int count = 0;
        for (unsigned rest = magnitude; count == 0 || rest != 0; rest /= 10)
            digits[count++] = char('0' + rest % 10);
        uint64_t tail = 0;
        int at = 0;
        while (count > 0)
            tail |= uint64_t(uint8_t(digits[--count])) << (8 * at++);
        tail |= uint64_t(0x0a0d20) << (8 * at);
        at += 3;
        table.tail[magnitude] = tail;
        table.length[magnitude] = uint8_t(at);
    }
    return table;
}

const LineTable &lineTable()
{
    static const LineTable table = makeLineTable();
    return table;
}

char *putLine(const LineTable &lines, char *out, int value)
{
    *out++ = value < 0 ? '-' : ' ';
    const unsigned magnitude = unsigned(std::abs(value));
    const uint64_t tail = qToLittleEndian(lines.tail[magnitude]);
    std::memcpy(out, &tail, sizeof tail);
    return out + lines.length[magnitude];
}

// Formats the file into one small buffer, handing it on whenever it is nearly full: a save
// then touches no fresh memory, whose page faults would cost more than the formatting.
template <typename Emit>
void formatCollisionFile(const std::vector<Vertex> &vertices, int16_t lastVertex, Emit &&handOn)
{
    const LineTable &lines = lineTable();
    char buffer[256 * 1024];
    // Room for a vertex's two lines and the last store's overrun.
    char *const full = buffer + sizeof buffer - 2 * LongestLine;
    char *out = putLine(lines, buffer, lastVertex);
    for (int k = 0; k <= lastVertex; ++k) {
        if (out > full) {
            handOn(buffer, out - buffer);
            out = buffer;
        }
        out = putLine(lines, out, vertices[k].X);
        out = putLine(lines, out, vertices[k].Y);
    }
    handOn(buffer, out - buffer);
}

[[noreturn]] void failed(const char *what)
{
    throw ToolkitError(ToolkitErrorNumber::FileAccess, what);
}

} // namespace

QByteArray collisionFileText(const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    QByteArray text;
    text.reserve((2 * qsizetype(lastVertex) + 3) * LongestLine);
    formatCollisionFile(vertices, lastVertex,
                        [&text](const char *bytes, qsizetype size) { text.append(bytes, size); });
    return text;
}

void saveCollisionFile(const QString &path, const std::vector<Vertex> &vertices, int16_t lastVertex)
{
    QSaveFile file(path);
    // Unbuffered: each piece goes to the file in one write, and a failure shows at that write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failed("cannot create the file");
    formatCollisionFile(vertices, lastVertex, [&file](const char *bytes, qsizetype size) {
        if (file.write(bytes, size) != size)
            failed("cannot write the file");
    });
    // flush() before commit() all the same: a small write still in a buffer can fail on a
    // full disk inside commit() without commit() reporting it. The destructor discards what
    // was written.
    if (!file.flush() || !file.commit())
        failed("cannot write the file");
}
