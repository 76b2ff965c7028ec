// SPDX-License-Identifier: MIT
#include "files/TruecolourPng.h"

#include "files/FileStream.h"
#include "files/LoadStop.h"
#include "files/PictureBudget.h"
#include "files/PngRowFilters.h"
#include "platform/PictureMemory.h"
#include "platform/ToolkitError.h"

#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

constexpr int Slack = 8; // bytes beyond a row, for the filters' whole-word fetches

struct ChunkHeader {
    quint32 length = 0;
    char type[4] = {};
    bool is(const char *name) const { return std::memcmp(type, name, 4) == 0; }
};

// The image data: the IDAT chunks' contents one after another, each chunk's checksum checked
// once it has been read; other chunks between them end the data.
class ImageData
{
public:
    ImageData(FileStream &in, ChunkHeader first) : in_(in) { start(first); }

    // Up to `capacity` bytes of the data into `to`; 0 once the data ends.
    qint64 read(uchar *to, qint64 capacity)
    {
        while (left_ == 0) {
            finishChunk();
            if (!next())
                return 0;
        }
        const qint64 part = std::min<qint64>(capacity, left_);
        if (!in_.take(to, part))
            refuse("the picture's data ends early");
        crc_ = crc32(crc_, to, uInt(part));
        left_ -= part;
        return part;
    }

    // Reads to the end of the data, checking every chunk of it.
    void finish()
    {
        std::vector<uchar> rest(64 * 1024);
        while (read(rest.data(), qint64(rest.size())) > 0) {
        }
    }

private:
    void start(ChunkHeader header)
    {
        left_ = header.length;
        crc_ = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(header.type), 4);
        open_ = true;
    }

    void finishChunk()
    {
        if (!open_)
            return;
        uchar stored[4];
        if (!in_.take(stored, 4))
            refuse("the picture's data ends early");
        if (qFromBigEndian<quint32>(stored) != quint32(crc_))
            refuse("a damaged chunk");
        open_ = false;
    }

    // The next chunk, when it is IDAT too. A file that ends after the last one has every pixel.
    bool next()
    {
        if (ended_)
            return false;
        uchar raw[8];
        if (!in_.take(raw, 8)) {
            ended_ = true;
            return false;
        }
        ChunkHeader header;
        header.length = qFromBigEndian<quint32>(raw);
        std::memcpy(header.type, raw + 4, 4);
        if (!header.is("IDAT") || header.length > 0x7fffffffu) {
            ended_ = true;
            return false;
        }
        start(header);
        return true;
    }

    FileStream &in_;
    qint64 left_ = 0;
    uLong crc_ = 0;
    bool open_ = false;
    bool ended_ = false;
};

// A few bands handed from the thread that inflates and unfilters them to the one that widens
// them into the picture, and back.
class BandRing
{
public:
    explicit BandRing(size_t bandBytes) : bands_(Count, std::vector<uchar>(bandBytes)) {}

    // Band k, once the converter is done with the band that used its memory before.
    uchar *empty(int k)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return k - released_ < Count; });
        return bands_[size_t(k % Count)].data();
    }
    void fill(int k)
    {
        {
            const std::lock_guard lock(mutex_);
            filled_ = k + 1;
        }
        changed_.notify_all();
    }
    // Band k once it is filled; null when the load has ended without it.
    const uchar *filled(int k)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return filled_ > k || abandoned_; });
        return filled_ > k ? bands_[size_t(k % Count)].data() : nullptr;
    }
    void release(int k)
    {
        {
            const std::lock_guard lock(mutex_);
            released_ = k + 1;
        }
        changed_.notify_all();
    }
    void abandon()
    {
        {
            const std::lock_guard lock(mutex_);
            abandoned_ = true;
        }
        changed_.notify_all();
    }

private:
    static constexpr int Count = 4;
    std::vector<std::vector<uchar>> bands_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int filled_ = 0;
    int released_ = 0;
    bool abandoned_ = false;
};

void toOpaque(const uchar *from, QRgb *to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = 0xff000000u | uint(from[0]) << 16 | uint(from[1]) << 8 | from[2];
}

void toPremultiplied(const uchar *from, QRgb *to, int width)
{
    for (int x = 0; x < width; ++x, from += 4)
        to[x] = qPremultiply(qRgba(from[0], from[1], from[2], from[3]));
}

// 16-bit rows, big-endian in the file, narrowed by Qt's own conversion from its 64-bit format,
// so that the colours are those of Qt's reader, a band at a time.
void narrowBand(const uchar *band, qsizetype stride, int count, bool alpha, std::vector<quint16> &wide,
                uchar *to, qsizetype toStride, QImage::Format format, int width)
{
    for (int i = 0; i < count; ++i) {
        const uchar *from = band + i * stride + 1;
        quint16 *out = wide.data() + qsizetype(i) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            for (int c = 0; c < 3; ++c, from += 2)
                out[c] = quint16(from[0] << 8 | from[1]);
            if (alpha) {
                out[3] = quint16(from[0] << 8 | from[1]);
                from += 2;
            } else {
                out[3] = 0xffff;
            }
        }
    }
    const QImage rows(reinterpret_cast<const uchar *>(wide.data()), width, count, qsizetype(width) * 8,
                      alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    const QImage narrowed = rows.convertToFormat(format);
    for (int i = 0; i < count; ++i)
        std::memcpy(to + i * toStride, narrowed.constScanLine(i), size_t(width) * 4);
}

} // namespace

std::optional<QImage> readTruecolourPng(QFile &file, const std::stop_token &stop)
{
    FileStream in(file, 0);
    uchar head[8 + 8 + 13 + 4];
    if (!in.take(head, sizeof head) || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0
        || qFromBigEndian<quint32>(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0
        || qFromBigEndian<quint32>(head + 29) != quint32(crc32(0, head + 12, 17)))
        return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(head + 16), height = qFromBigEndian<quint32>(head + 20);
    const int depth = head[24], colourType = head[25];
    if ((depth != 8 && depth != 16) || (colourType != 2 && colourType != 6) || head[26] != 0 || head[27] != 0 || head[28] != 0
        || width == 0 || height == 0 || width > quint32(PictureSideLimit) || height > quint32(PictureSideLimit))
        return std::nullopt;
    const QSize size{int(width), int(height)};
    // 16 bits a channel count at 8 bytes a pixel, as in the general path (PngReader.cpp).
    requireWithinBudget(size, depth == 16 ? pictureBytes(size) : 0);

    // Up to the first IDAT, every chunk is passed over unread; anything but a chunk this path
    // knows (a colour key, an unknown critical chunk) is left to the general path.
    ChunkHeader chunk;
    for (;;) {
        uchar raw[8];
        if (!in.take(raw, 8))
            refuse("the file ends before its picture's data");
        chunk.length = qFromBigEndian<quint32>(raw);
        std::memcpy(chunk.type, raw + 4, 4);
        if (chunk.length > 0x7fffffffu || chunk.is("IEND"))
            refuse("a damaged chunk");
        if (chunk.is("IDAT"))
            break;
        if (chunk.is("tRNS") || ((chunk.type[0] & 0x20) == 0 && !chunk.is("PLTE")))
            return std::nullopt;
        if (!in.skip(qint64(chunk.length) + 4))
            refuse("the file ends before its picture's data");
    }

    const bool alpha = colourType == 6;
    const bool wide = depth == 16;
    const int pixelBytes = (alpha ? 4 : 3) * depth / 8;
    const qsizetype rowBytes = qsizetype(width) * pixelBytes;
    QImage picture = newPicture(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (picture.isNull())
        refuse("no memory for the picture");

    ImageData data(in, chunk);
    // The zlib header is read here, so that the stream inflates raw: each chunk's checksum
    // already covers its bytes, and the stream's own would cost a pass over every pixel.
    uchar zlibHeader[2];
    if (data.read(zlibHeader, 1) != 1 || data.read(zlibHeader + 1, 1) != 1 || (zlibHeader[0] & 0x0f) != 8
        || (zlibHeader[0] >> 4) > 7 || (zlibHeader[1] & 0x20) != 0 || ((zlibHeader[0] << 8) | zlibHeader[1]) % 31 != 0)
        refuse("a damaged picture data stream");
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        refuse("no memory for the decoder");
    struct Ender {
        z_stream &stream;
        ~Ender() { inflateEnd(&stream); }
    } ender{stream};

    std::vector<uchar> input(64 * 1024);
    const auto refill = [&] {
        const qint64 got = data.read(input.data(), qint64(input.size()));
        if (got == 0)
            refuse("the picture's data ends early");
        stream.next_in = input.data();
        stream.avail_in = uInt(got);
    };
    // Rows are inflated a band at a time (zlib copies the last 32 KiB of what each call gives
    // into its window: row by row, that was every byte once more) and unfiltered here, while a
    // second thread turns the bands done into the picture's pixels, taking its memory as it goes.
    const qsizetype stride = 1 + rowBytes;
    const int bandRows = int(std::clamp<qsizetype>((qsizetype(1) << 20) / stride, 1, size.height()));
    BandRing ring(size_t(bandRows * stride + Slack));
    uchar *const pixels = picture.bits();
    const qsizetype pictureStride = picture.bytesPerLine();
    std::jthread converter([&] {
        std::vector<quint16> wideBand(wide ? size_t(bandRows) * width * 4 : 0);
        for (int top = 0, k = 0; top < size.height(); top += bandRows, ++k) {
            const uchar *band = ring.filled(k);
            if (!band)
                return;
            const int count = std::min(bandRows, size.height() - top);
            if (wide) {
                narrowBand(band, stride, count, alpha, wideBand, pixels + top * pictureStride, pictureStride,
                           picture.format(), size.width());
            } else {
                for (int i = 0; i < count; ++i) {
                    const uchar *row = band + i * stride + 1;
                    auto *line = reinterpret_cast<QRgb *>(pixels + (top + i) * pictureStride);
                    if (alpha)
                        toPremultiplied(row, line, size.width());
                    else
                        toOpaque(row, line, size.width());
                }
            }
            ring.release(k);
        }
    });
    const auto stopConverter = qScopeGuard([&] { ring.abandon(); });
    // The row above, unfiltered, at the same offset as a row of the band: its filter byte first.
    std::vector<uchar> above(size_t(stride + Slack));
    bool streamEnded = false;
    for (int top = 0, k = 0; top < size.height(); top += bandRows, ++k) {
        stopIfAsked(stop);
        const int count = std::min(bandRows, size.height() - top);
        uchar *band = ring.empty(k);
        stream.next_out = band;
        stream.avail_out = uInt(count * stride);
        while (stream.avail_out > 0) {
            if (streamEnded)
                refuse("the picture's data ends early");
            if (stream.avail_in == 0)
                refill();
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                streamEnded = true;
            else if (result != Z_OK)
                refuse("a damaged picture data stream");
        }
        for (int i = 0; i < count;) {
            uchar *row = band + i * stride;
            const uchar *previous = i == 0 ? above.data() : row - stride;
            // Runs of Paeth rows, the usual case, are unfiltered together.
            uchar *paeth[PaethRowsAtOnce];
            int run = 0;
            while (run < PaethRowsAtOnce && i + run < count && band[(i + run) * stride] == 4) {
                paeth[run] = band + (i + run) * stride + 1;
                ++run;
            }
            if (run > 0) {
                unfilterPaethRows(paeth, run, previous + 1, rowBytes, pixelBytes);
                i += run;
                continue;
            }
            if (!unfilterRow(row[0], row + 1, previous + 1, rowBytes, pixelBytes))
                refuse("a row of an unknown filter");
            ++i;
        }
        std::memcpy(above.data(), band + (count - 1) * stride, size_t(stride));
        ring.fill(k);
    }
    // The stream's end, and the checksums of the rest of the data.
    uchar spare[256];
    while (!streamEnded) {
        stream.next_out = spare;
        stream.avail_out = sizeof spare;
        if (stream.avail_in == 0)
            refill();
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            streamEnded = true;
        else if (result != Z_OK)
            refuse("a damaged picture data stream");
    }
    data.finish();
    converter.join();
    return picture;
}
