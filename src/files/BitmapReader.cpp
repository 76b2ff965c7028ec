// SPDX-License-Identifier: MIT
#include "files/BitmapReader.h"

#include "files/FileStream.h"
#include "files/LoadStop.h"
#include "files/PictureBudget.h"
#include "platform/PictureMemory.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

namespace {

// Turns a bitmap file into a 32-bit QImage. readBitmap first has readLayout check the headers and
// gather geometry, palette and channels into a Layout, which the later steps only read.
// Uncompressed and bit-field pixels then go through readRows, which loads blocks of whole rows,
// while RLE pixels go through walkRle twice, once to check the stream and once to paint it. Damage
// found at any stage leaves as a ToolkitError thrown by refuse, so the caller gets no half-filled
// picture.
[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 CoreHeaderSize = 12; // OS/2
constexpr qint64 LargestHeaderSize = 124; // V5
constexpr qint64 ChunkBytes = qint64(1) << 20;

enum Compression : quint32 { Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// False when the file ends first; a read error throws.
bool readAt(QFile &file, qint64 at, void *out, qint64 bytes)
{
    seekInFile(file, at);
    auto *to = static_cast<char *>(out);
    // One read may return fewer bytes than asked, so this loops until the count is met. On a false
    // result, out holds only the bytes that came before the end.
    while (bytes > 0) {
        const qint64 got = readFromFile(file, to, bytes);
        if (got == 0)
            return false;
        to += got;
        bytes -= got;
    }
    return true;
}

// One colour of a bit-field pixel, widened to 8 bits (a 5-bit 31 is 255).
struct Channel {
    quint32 mask = 0;
    int drop = 0;
    std::array<uchar, 256> widen{};

    // Finds the position and width of the field, then tabulates a rounded 8-bit value for each
    // value it can take. For 0x7c00, shift is 10, bits and kept are 5, drop is 10 and top is 31,
    // so a field of 16 becomes (16 * 255 + 15) / 31 = 132.
    explicit Channel(quint32 fieldMask = 0) : mask(fieldMask)
    {
        const int shift = mask ? std::countr_zero(mask) : 0;
        const quint64 field = quint64(mask) >> shift;
        // Contiguous bits shifted down are one less than a power of two, so 7 & 8 gives 0, while 5
        // & 6 gives 4 and is refused. A mask of 0 passes.
        if ((field & (field + 1)) != 0)
            refuse("a bit field of scattered bits");
        const int bits = std::popcount(mask);
        const int kept = std::min(bits, 8); // beyond 8 bits, the top 8
        drop = shift + bits - kept;
        const unsigned top = (1u << kept) - 1;
        // An empty mask makes top 0; the loop is then skipped, which avoids a division by zero,
        // and the channel yields 0 for any pixel.
        for (unsigned v = 0; v <= top && top; ++v)
            widen[v] = uchar((v * 255 + top / 2) / top);
    }
    uint operator()(quint32 pixel) const { return widen[(pixel & mask) >> drop]; }
};

// Filled by readLayout for the pixel readers. paletteSize counts the entries the file gives, but
// palette has 256 slots regardless, so an index held in a byte can't read outside the array.
struct Layout {
    int width = 0;
    int rows = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = Uncompressed;
    qint64 pixelsAt = 0;
    qint64 stride = 0;
    int paletteSize = 0;
    std::array<QRgb, 256> palette{};
    Channel red, green, blue, alpha;
    bool hasAlpha = false;

    int lineOf(int fileRow) const { return topDown ? fileRow : rows - 1 - fileRow; }
    bool rle() const { return compression == Rle8 || compression == Rle4; }
    QRgb fields(quint32 pixel) const
    {
        if (!hasAlpha)
            return qRgb(red(pixel), green(pixel), blue(pixel));
        // The colours are premultiplied to match the format that allocate picks when hasAlpha is
        // set.
        return qPremultiply(qRgba(red(pixel), green(pixel), blue(pixel), alpha(pixel)));
    }
};

// Does no bounds check: the caller must make sure that the value lies inside the header bytes.
// Alignment and the host's byte order don't matter.
template <typename T>
T field(const uchar *header, qint64 at)
{
    return qFromLittleEndian<T>(header + at);
}

bool validKind(int bits, quint32 compression)
{
    switch (compression) {
    case Uncompressed: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case Rle8: return bits == 8;
    case Rle4: return bits == 4;
    case BitFields: case AlphaBitFields: return bits == 16 || bits == 32;
    default: return false;
    }
}

Layout readLayout(QFile &file)
{
    const qint64 fileSize = file.size();
    uchar head[FileHeaderSize + LargestHeaderSize + 16] = {};
    // A small bitmap may be shorter than the buffer, so only what exists is read. At least 18
    // bytes are needed to reach the info header's own size field.
    const qint64 headBytes = std::min<qint64>(fileSize, sizeof head);
    if (headBytes < FileHeaderSize + 4 || !readAt(file, 0, head, headBytes) || head[0] != 'B' || head[1] != 'M')
        refuse("no bitmap header");
    const quint32 infoSize = field<quint32>(head, FileHeaderSize);
    const bool core = infoSize == CoreHeaderSize;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64
        && infoSize != 108 && infoSize != LargestHeaderSize)
        refuse("a bitmap header of an unknown size");
    // Once this holds, the field reads at fixed offsets in the info header stay within bytes that
    // came from the file.
    if (FileHeaderSize + infoSize > headBytes)
        refuse("the file is shorter than its header");

    Layout layout;
    const uchar *info = head + FileHeaderSize;
    qint64 width, height;
    int planes;
    if (core) {
        width = field<quint16>(info, 4);
        height = field<quint16>(info, 6);
        planes = field<quint16>(info, 8);
        layout.bits = field<quint16>(info, 10);
        if (layout.bits == 16 || layout.bits == 32)
            refuse("an OS/2 bitmap of an unknown kind");
    } else {
        width = field<qint32>(info, 4);
        height = field<qint32>(info, 8);
        planes = field<quint16>(info, 12);
        layout.bits = field<quint16>(info, 14);
        layout.compression = field<quint32>(info, 16);
    }
    // With the 64-byte header, codes above Rle4 are refused, so the mask code below never takes
    // that header's bytes for masks.
    if (planes != 1 || !validKind(layout.bits, layout.compression)
        || (infoSize == 64 && layout.compression > Rle4))
        refuse("a bitmap of an unknown kind");
    // A negative height marks a top-down file. The value is held in 64 bits, so std::abs is sound
    // even for the lowest 32-bit height.
    layout.topDown = height < 0;
    if (width <= 0 || height == 0 || width > PictureSideLimit || std::abs(height) > PictureSideLimit)
        refuse("no size we can hold in the header");
    layout.width = int(width);
    layout.rows = int(std::abs(height));
    requireWithinBudget({layout.width, layout.rows});

    // The bit fields sit in the larger headers, or just after the Windows 3 one.
    qint64 next = FileHeaderSize + infoSize;
    if (layout.compression == BitFields || layout.compression == AlphaBitFields) {
        quint32 masks[4] = {};
        if (infoSize >= 52) {
            for (int i = 0; i < 3; ++i)
                masks[i] = field<quint32>(info, 40 + 4 * i);
            // A 52-byte header has no alpha mask; masks[3] then stays 0 and the picture is opaque.
            if (infoSize >= 56)
                masks[3] = field<quint32>(info, 52);
        } else {
            const int count = layout.compression == AlphaBitFields ? 4 : 3;
            if (next + 4 * count > headBytes)
                refuse("the file is shorter than its bit fields");
            for (int i = 0; i < count; ++i)
                masks[i] = field<quint32>(head, next + 4 * i);
            // The masks after a 40-byte header push the earliest pixel offset from 54 to 66, or to
            // 70 with alpha.
            next += 4 * count;
        }
        layout.red = Channel(masks[0]);
        layout.green = Channel(masks[1]);
        layout.blue = Channel(masks[2]);
        layout.alpha = Channel(masks[3]);
        layout.hasAlpha = masks[3] != 0;
    } else if (layout.bits == 16) {
        // Without masks, 16-bit pixels are 5-5-5 and the top bit is ignored.
        layout.red = Channel(0x7c00);
        layout.green = Channel(0x03e0);
        layout.blue = Channel(0x001f);
    }

    if (layout.bits <= 8) {
        // A count of 0 means a full palette, 16 entries at 4 bits for example; the OS/2 header has
        // no count. The limit below also keeps the entries within both 256-entry arrays.
        const quint32 used = core ? 0 : field<quint32>(info, 32);
        if (used > (1u << layout.bits))
            refuse("a palette larger than its pixels can index");
        layout.paletteSize = used ? int(used) : 1 << layout.bits;
        const int entryBytes = core ? 3 : 4;
        uchar entries[256 * 4];
        if (!readAt(file, next, entries, qint64(layout.paletteSize) * entryBytes))
            refuse("the file is shorter than its palette");
        for (int i = 0; i < layout.paletteSize; ++i) {
            const uchar *e = entries + i * entryBytes;
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
            layout.palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
        }
        next += qint64(layout.paletteSize) * entryBytes;
    }

    layout.pixelsAt = field<quint32>(head, 10);
    // next now lies just past the headers, masks and palette. A gap before the pixels is accepted,
    // an overlap is not.
    if (layout.pixelsAt < next)
        refuse("the pixel data begins inside the header");
    // Rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes, 9 of
    // them used.
    layout.stride = (qint64(layout.width) * layout.bits + 31) / 32 * 4;
    // An RLE stream's length can't be told from the header, so walkRle finds a short one itself.
    if (!layout.rle() && layout.pixelsAt + layout.stride * layout.rows > fileSize)
        refuse("the file is shorter than its pixels");
    return layout;
}

QImage allocate(const Layout &layout)
{
    QImage picture = newPicture({layout.width, layout.rows},
                                layout.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (picture.isNull())
        refuse("no memory for the picture");
    return picture;
}

// Indexed rows: returns the largest index met, for the caller to check against the palette.
template <int Bits>
uchar convertIndexed(const Layout &layout, const uchar *from, QRgb *to)
{
    // Looking up the colour before the caller's check is harmless, since palette has a slot for
    // each uchar value. The leftmost pixel sits in the highest bits: at 4 bits, 0x1f is index 1,
    // then 15.
    uchar largest = 0;
    for (int x = 0; x < layout.width; ++x) {
        uchar index;
        if constexpr (Bits == 8)
            index = from[x];
        else if constexpr (Bits == 4)
            index = x & 1 ? from[x >> 1] & 0x0f : from[x >> 1] >> 4;
        else
            index = (from[x >> 3] >> (7 - (x & 7))) & 1;
        largest = std::max(largest, index);
        to[x] = layout.palette[index];
    }
    return largest;
}

// A block holds a few bytes beyond its last row, so that a pixel can be fetched as a whole 32-bit
// word even at the end of a row.
constexpr qint64 Slack = 4;

void readRows(QFile &file, const Layout &layout, QImage &picture, const std::stop_token &stop)
{
    // A stride of 3000 gives 349 rows a chunk; a row longer than ChunkBytes still gets a chunk of
    // its own.
    const qint64 rowsPerChunk = std::max<qint64>(1, ChunkBytes / layout.stride);
    std::vector<uchar> chunk(size_t(rowsPerChunk * layout.stride + Slack));
    std::vector<QRgb> table16;
    if (layout.bits == 16) {
        // A 16-bit pixel has just 65536 values, so each is converted once here and the rows need
        // only a lookup.
        table16.resize(65536);
        for (quint32 v = 0; v < 65536; ++v)
            table16[v] = layout.fields(v);
    }
    // These pixels can't go through Layout::fields, because readLayout sets no channels for them
    // and they would come out black. Their fourth byte isn't taken as alpha.
    const bool plain32 = layout.bits == 32 && layout.compression == Uncompressed;

    for (int first = 0; first < layout.rows;) {
        stopIfAsked(stop);
        const int count = int(std::min<qint64>(rowsPerChunk, layout.rows - first));
        // readLayout compared the sizes already; this catches a file that has become shorter
        // since.
        if (!readAt(file, layout.pixelsAt + first * layout.stride, chunk.data(), count * layout.stride))
            refuse("the file is shorter than its pixels");
        for (int i = 0; i < count; ++i) {
            const uchar *from = chunk.data() + i * layout.stride;
            auto *to = reinterpret_cast<QRgb *>(picture.scanLine(layout.lineOf(first + i)));
            uchar largest = 0;
            switch (layout.bits) {
            case 1: largest = convertIndexed<1>(layout, from, to); break;
            case 4: largest = convertIndexed<4>(layout, from, to); break;
            case 8: largest = convertIndexed<8>(layout, from, to); break;
            case 16:
                for (int x = 0; x < layout.width; ++x)
                    to[x] = table16[qFromLittleEndian<quint16>(from + 2 * x)];
                break;
            case 24:
                // Each fetch takes 4 bytes for a 3-byte pixel, and the OR covers the extra one
                // with opaque alpha. At width 4 the stride is 12 and the last fetch covers bytes 9
                // to 12, one past the row, hence Slack.
                for (int x = 0; x < layout.width; ++x)
                    to[x] = qFromLittleEndian<quint32>(from + 3 * x) | 0xff000000u;
                break;
            default:
                if (plain32) {
                    for (int x = 0; x < layout.width; ++x)
                        to[x] = qFromLittleEndian<quint32>(from + 4 * x) | 0xff000000u;
                } else {
                    for (int x = 0; x < layout.width; ++x)
                        to[x] = layout.fields(qFromLittleEndian<quint32>(from + 4 * x));
                }
            }
            // The test on bits is needed because deeper pixels leave both largest and paletteSize
            // at 0.
            if (largest >= layout.paletteSize && layout.bits <= 8)
                refuse("a pixel names a colour beyond the palette");
        }
        first += count;
    }
}

// Walks the RLE stream and, given a picture, writes what it says. Without one it only checks the
// stream, so that a damaged one is refused before the picture's memory is taken.
void walkRle(QFile &file, const Layout &layout, QImage *picture, const std::stop_token &stop)
{
    const bool four = layout.compression == Rle4;
    const auto indexAt = [four](const uchar *data, int i) -> uchar {
        return four ? (i & 1 ? data[i >> 1] & 0x0f : data[i >> 1] >> 4) : data[i];
    };
    // Relies on the caller to have checked that the run fits the row. A repeated run has a single
    // data byte: in RLE4 its two halves alternate, so 5 pixels of 0x12 are 1, 2, 1, 2, 1. Only
    // indices that get painted are checked, so a run of 1 ignores the low half.
    const auto put = [&](int x, int y, int count, const uchar *data, bool repeat) {
        for (int i = 0; i < std::min(count, repeat && four ? 2 : repeat ? 1 : count); ++i)
            if (indexAt(data, i) >= layout.paletteSize)
                refuse("a pixel names a colour beyond the palette");
        if (!picture)
            return;
        auto *line = reinterpret_cast<QRgb *>(picture->scanLine(layout.lineOf(y))) + x;
        for (int i = 0; i < count; ++i)
            line[i] = layout.palette[indexAt(data, repeat ? (four ? i & 1 : 0) : i)];
    };

    FileStream in(file, layout.pixelsAt);
    int x = 0, y = 0; // y counts rows in the file's order
    uchar code[2];
    uchar data[256];
    for (;;) {
        if (!in.take(code, 2))
            refuse("the pixel data ends before its end-of-bitmap code");
        if (code[0] > 0) {
            if (y >= layout.rows || x + code[0] > layout.width)
                refuse("a run leaves the row");
            put(x, y, code[0], &code[1], true);
            x += code[0];
            continue;
        }
        switch (code[1]) {
        case 0: // end of line
            stopIfAsked(stop);
            // The end of the last line may bring y to rows. From there only the end-of-bitmap code
            // is accepted, as the other codes demand a y inside the picture.
            if (y >= layout.rows)
                refuse("a line ends below the picture");
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: { // move right and down
            uchar by[2];
            if (!in.take(by, 2))
                refuse("the pixel data ends before its end-of-bitmap code");
            x += by[0];
            y += by[1];
            // x may equal width, as it does after a full row, but a run can follow only once x is
            // back inside.
            if (x > layout.width || y >= layout.rows)
                refuse("a move leaves the picture");
            break;
        }
        default: { // literal pixels, padded to a 16-bit boundary
            const int count = code[1];
            // In RLE4, 5 pixels take 3 bytes and 4 are read with the padding. In RLE8, the longest
            // run of 255 reads 256 bytes, exactly the size of data.
            const int bytes = four ? (count + 1) / 2 : count;
            if (y >= layout.rows || x + count > layout.width)
                refuse("a run leaves the row");
            if (!in.take(data, bytes + (bytes & 1)))
                refuse("the pixel data ends before its end-of-bitmap code");
            put(x, y, count, data, false);
            x += count;
        }
        }
    }
}

} // namespace

QImage readBitmap(QFile &file, const std::stop_token &stop)
{
    const Layout layout = readLayout(file);
    if (layout.rle()) {
        walkRle(file, layout, nullptr, stop);
        QImage picture = allocate(layout);
        // Must come before the painting pass, which doesn't touch the pixels that the stream
        // passes over.
        picture.fill(layout.palette[0]);
        // This pass starts again at pixelsAt and repeats each check, so a file changed since the
        // first pass still can't write outside the picture.
        walkRle(file, layout, &picture, stop);
        return picture;
    }
    QImage picture = allocate(layout);
    readRows(file, layout, picture, stop);
    return picture;
}
