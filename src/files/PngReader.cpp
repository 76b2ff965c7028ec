// SPDX-License-Identifier: MIT
#include "files/PngReader.h"

#include "files/FileStream.h"
#include "files/LoadStop.h"
#include "files/PictureBudget.h"
#include "files/TruecolourPng.h"
#include "platform/PictureMemory.h"
#include "platform/ToolkitError.h"

#include <QtEndian>

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

// The file as libspng is given it: the signature and the critical chunks (with tRNS, the one
// ancillary chunk that changes pixels); every other chunk is skipped on the disk, so no text,
// profile or other metadata is ever read into memory, let alone inflated.
class CriticalChunks
{
public:
    CriticalChunks(QFile &file, const std::stop_token &stop) : in_(file, 0), stop_(stop) {}

    bool stopped() const { return stopped_; }
    bool betweenChunks() const { return left_ == 0; }
    // A read that failed, which the load fails with: no end of the file.
    const std::optional<ToolkitError> &readFailure() const { return readFailure_; }

    // libspng is C: nothing is thrown through it.
    static int read(spng_ctx *, void *user, void *to, size_t length)
    {
        auto &chunks = *static_cast<CriticalChunks *>(user);
        try {
            return chunks.read(static_cast<uchar *>(to), qint64(length));
        } catch (const ToolkitError &error) {
            chunks.readFailure_.emplace(error);
            return SPNG_IO_ERROR;
        }
    }

private:
    static constexpr qint64 SignatureBytes = 8;
    static constexpr qint64 HeaderBytes = 8, CrcBytes = 4;

    int read(uchar *to, qint64 length)
    {
        if (stop_.stop_requested()) {
            stopped_ = true;
            return SPNG_IO_ERROR;
        }
        while (length > 0) {
            if (left_ == 0 && !nextKeptChunk())
                return SPNG_IO_EOF;
            const qint64 part = std::min(length, left_);
            if (pendingAt_ < pendingEnd_) {
                const qint64 header = std::min(part, pendingEnd_ - pendingAt_);
                std::memcpy(to, pending_ + pendingAt_, size_t(header));
                pendingAt_ += header;
                to += header;
                length -= header;
                left_ -= header;
                continue;
            }
            if (!in_.take(to, part))
                return SPNG_IO_EOF;
            to += part;
            length -= part;
            left_ -= part;
        }
        return SPNG_OK;
    }

    // Moves to the next chunk that libspng sees and holds its header to be handed on.
    bool nextKeptChunk()
    {
        if (!signatureGiven_) {
            signatureGiven_ = true;
            pendingAt_ = 0;
            pendingEnd_ = SignatureBytes;
            left_ = SignatureBytes;
            return in_.take(pending_, SignatureBytes);
        }
        for (;;) {
            if (!in_.take(pending_, HeaderBytes))
                return false;
            const quint32 length = qFromBigEndian<quint32>(pending_);
            const uchar *type = pending_ + 4;
            const bool critical = (type[0] & 0x20) == 0;
            if (length > 0x7fffffffu || critical || std::memcmp(type, "tRNS", 4) == 0) {
                // libspng refuses a length beyond 2^31 - 1 and a critical chunk it does not know.
                pendingAt_ = 0;
                pendingEnd_ = HeaderBytes;
                left_ = HeaderBytes + qint64(length) + CrcBytes;
                return true;
            }
            if (!in_.skip(qint64(length) + CrcBytes))
                return false;
        }
    }

    FileStream in_;
    const std::stop_token &stop_;
    bool stopped_ = false;
    std::optional<ToolkitError> readFailure_;
    bool signatureGiven_ = false;
    uchar pending_[HeaderBytes];
    qint64 pendingAt_ = 0, pendingEnd_ = 0;
    qint64 left_ = 0; // of the chunk being handed on, its header and checksum included
};

// libspng's RGBA bytes to the canvas's 32-bit pixels, in place.
void toOpaque(uchar *row, int width)
{
    auto *pixels = reinterpret_cast<quint32 *>(row);
    for (int x = 0; x < width; ++x) {
        const quint32 v = qFromLittleEndian(pixels[x]);
        pixels[x] = 0xff000000u | (v & 0x0000ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
    }
}

void toPremultiplied(uchar *row, int width)
{
    auto *pixels = reinterpret_cast<QRgb *>(row);
    for (int x = 0; x < width; ++x) {
        const uchar *p = row + 4 * x;
        pixels[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
    }
}

// Palette indices, 1, 2, 4 or 8 bits each, packed at the end of the picture's row, become its
// 32-bit pixels in place: each pixel is written at or before where its index was read.
void expandIndices(uchar *row, int width, int bits, const std::array<QRgb, 256> &colours, int count)
{
    const qint64 packed = (qint64(width) * bits + 7) / 8;
    const uchar *indices = row + qint64(width) * 4 - packed;
    auto *pixels = reinterpret_cast<QRgb *>(row);
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    int largest = 0;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        const int index = (indices[x / perByte] >> shift) & mask;
        largest = std::max(largest, index);
        pixels[x] = colours[size_t(index)];
    }
    if (largest >= count)
        refuse("a pixel names a colour beyond the palette");
}

void narrow(const std::vector<quint64> &wideRow, uchar *line, QImage::Format format)
{
    const QImage wide(reinterpret_cast<const uchar *>(wideRow.data()), int(wideRow.size()), 1,
                      qsizetype(wideRow.size()) * 8, QImage::Format_RGBA64);
    const QImage narrowed = wide.convertToFormat(format);
    std::memcpy(line, narrowed.constBits(), wideRow.size() * 4);
}

// Beyond any palette, tRNS or header; the only chunks libspng keeps beside the rows.
constexpr size_t ChunkCacheLimit = size_t(1) << 20;

} // namespace

QImage readPng(QFile &file, const std::stop_token &stop)
{
    if (std::optional<QImage> truecolour = readTruecolourPng(file, stop))
        return std::move(*truecolour);

    // Every chunk's checksum is checked: the zlib stream's own, a pass over every byte of the
    // rows, would add nothing.
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx *)> owner(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32), spng_ctx_free);
    spng_ctx *png = owner.get();
    if (!png)
        refuse("no memory for the decoder");
    CriticalChunks source(file, stop);
    const auto failed = [&source](int error) {
        if (error == SPNG_OK)
            return false;
        if (source.stopped())
            endStoppedLoad();
        if (source.readFailure())
            throw *source.readFailure();
        return true;
    };
    spng_set_png_stream(png, &CriticalChunks::read, &source);
    spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_chunk_limits(png, ChunkCacheLimit, ChunkCacheLimit);

    spng_ihdr header{};
    if (failed(spng_get_ihdr(png, &header)))
        refuse("no PNG header");
    if (header.width > uint32_t(PictureSideLimit) || header.height > uint32_t(PictureSideLimit))
        refuse("too large");
    const QSize size(int(header.width), int(header.height));
    // A 16-bit picture counts at 8 bytes a pixel, as Qt's reader holds it where it decodes PNG
    // (docs/porting.md): one budget on every system, though here it costs its 32-bit picture.
    requireWithinBudget(size, header.bit_depth == 16 ? pictureBytes(size) : 0);

    spng_trns transparency{};
    const bool alpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA
                       || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                       || spng_get_trns(png, &transparency) == SPNG_OK;
    QImage picture = newPicture(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (picture.isNull())
        refuse("no memory for the picture");
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    // 16-bit rows are narrowed as Qt narrows them, one row at a time. An interlaced picture's
    // rows are filled over seven passes, at 8 bits, and turned once all are in.
    const bool wide = header.bit_depth == 16 && !interlaced;
    // Palette indices are checked against the palette here: libspng shows black for an index
    // beyond it. They are decoded at the end of each row and widened there. libspng places the
    // packed indices of an interlaced picture of fewer than 8 bits a pixel wrongly: such a
    // picture, rare, comes as colours, and its indices go unchecked.
    const bool indexed = header.color_type == SPNG_COLOR_TYPE_INDEXED && !(interlaced && header.bit_depth < 8);
    std::array<QRgb, 256> colours{};
    int colourCount = 0;
    if (indexed) {
        spng_plte palette{};
        if (failed(spng_get_plte(png, &palette)))
            refuse("a palette picture without its palette");
        colourCount = int(palette.n_entries);
        for (int i = 0; i < colourCount; ++i) {
            const spng_plte_entry &e = palette.entries[i];
            const int a = i < int(transparency.n_type3_entries) ? transparency.type3_alpha[i] : 255;
            colours[size_t(i)] = qPremultiply(qRgba(e.red, e.green, e.blue, a));
        }
    }
    const qint64 packedBytes = (qint64(size.width()) * header.bit_depth + 7) / 8;
    std::vector<quint64> wideRow(wide ? size_t(size.width()) : 0);
    const auto convert = alpha ? &toPremultiplied : &toOpaque;
    const int format = indexed ? SPNG_FMT_PNG : wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    if (failed(spng_decode_image(png, nullptr, 0, format,
                                 SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)))
        refuse("cannot decode");
    for (int error = SPNG_OK; error != SPNG_EOI;) {
        stopIfAsked(stop);
        spng_row_info row{};
        if (failed(spng_get_row_info(png, &row)))
            refuse("the picture's data is damaged or ends early");
        uchar *line = picture.scanLine(int(row.row_num));
        if (indexed)
            error = spng_decode_row(png, line + qint64(size.width()) * 4 - packedBytes, size_t(packedBytes));
        else if (wide)
            error = spng_decode_row(png, wideRow.data(), wideRow.size() * 8);
        else
            error = spng_decode_row(png, line, size_t(size.width()) * 4);
        if (error != SPNG_EOI && failed(error))
            refuse("the picture's data is damaged or ends early");
        if (interlaced)
            continue;
        if (indexed)
            expandIndices(line, size.width(), header.bit_depth, colours, colourCount);
        else if (wide)
            narrow(wideRow, line, picture.format());
        else
            convert(line, size.width());
    }
    for (int y = 0; interlaced && y < size.height(); ++y) {
        if (indexed)
            expandIndices(picture.scanLine(y), size.width(), header.bit_depth, colours, colourCount);
        else
            convert(picture.scanLine(y), size.width());
    }
    // The last rows come before the checksum of the chunk that holds them: it is read, with
    // the chunks after it. A file that ends after that chunk holds every pixel.
    if (failed(spng_decode_chunks(png)) && !source.betweenChunks())
        refuse("the picture's data is damaged or ends early");
    return picture;
}
