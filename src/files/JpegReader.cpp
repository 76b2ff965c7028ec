// SPDX-License-Identifier: MIT
#include "files/JpegReader.h"

#include "files/JpegHeader.h"
#include "files/LoadStop.h"
#include "files/PictureBudget.h"
#include "platform/PictureMemory.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

// Everything the decoder's callbacks reach, with the way back out of it: libjpeg is C, and
// leaves a failure by longjmp, never by an exception.
struct Decoder {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_source_mgr source{};
    std::jmp_buf exit{};
    const char *failure = nullptr;
    bool stopped = false;
    // A read that failed: the load fails with its cause, never as a file that ends early.
    std::optional<ToolkitError> readFailure;
    QFile *file = nullptr;
    const std::stop_token *stop = nullptr;
    std::vector<JOCTET> block;
};

Decoder &decoderOf(j_common_ptr info)
{
    // info is the first member: the pointer every callback is given is the decoder's own.
    return *reinterpret_cast<Decoder *>(info);
}

[[noreturn]] void leave(Decoder &decoder, const char *why)
{
    decoder.failure = why;
    std::longjmp(decoder.exit, 1);
}

void errorExit(j_common_ptr info)
{
    leave(decoderOf(info), "cannot decode");
}

// A warning is the decoder making up data it did not find, but for a few that leave every
// pixel whole: stray bytes between segments, a damaged colour profile, an unknown JFIF
// revision or Adobe transform code.
void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_BOGUS_ICC:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
        return;
    case JWRN_BOGUS_PROGRESSION:
        leave(decoderOf(info), "an inconsistent progression");
    default:
        leave(decoderOf(info), "the picture's data is damaged or ends early");
    }
}

void outputMessage(j_common_ptr) {}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    Decoder &decoder = decoderOf(reinterpret_cast<j_common_ptr>(info));
    if (decoder.stop->stop_requested()) {
        decoder.stopped = true;
        leave(decoder, "stopped");
    }
    qint64 got = 0;
    try {
        got = readFromFile(*decoder.file, reinterpret_cast<char *>(decoder.block.data()), qint64(decoder.block.size()));
    } catch (const ToolkitError &error) {
        decoder.readFailure.emplace(error);
    }
    // Out of the handler first: the way back out is a longjmp.
    if (decoder.readFailure)
        leave(decoder, "cannot read the file");
    if (got == 0)
        leave(decoder, "the file ends before its end-of-image marker");
    decoder.source.next_input_byte = decoder.block.data();
    decoder.source.bytes_in_buffer = size_t(got);
    return TRUE;
}

// Markers the decoder does not keep (comments, profiles, anything of an application) are
// passed over in the file, never read into memory.
void skipInputData(j_decompress_ptr info, long count)
{
    Decoder &decoder = decoderOf(reinterpret_cast<j_common_ptr>(info));
    if (count <= 0)
        return;
    jpeg_source_mgr &source = decoder.source;
    if (size_t(count) <= source.bytes_in_buffer) {
        source.next_input_byte += count;
        source.bytes_in_buffer -= size_t(count);
        return;
    }
    const qint64 beyond = qint64(count) - qint64(source.bytes_in_buffer);
    source.bytes_in_buffer = 0;
    if (!decoder.file->seek(decoder.file->pos() + beyond) || decoder.file->pos() > decoder.file->size())
        leave(decoder, "the file ends before its end-of-image marker");
}

// Turns libjpeg's CMYK, which Adobe's encoders write inverted, into 32-bit pixels in place.
void cmykToRgb(uchar *row, int width)
{
    auto *pixels = reinterpret_cast<QRgb *>(row);
    for (int x = 0; x < width; ++x) {
        const uchar *p = row + 4 * x;
        const int k = p[3];
        pixels[x] = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
    }
}

// Only plain data and calls live here between setjmp and a longjmp back to it. Returns null
// when every row is decoded, else why not.
const char *decodeInto(Decoder &decoder, QImage &picture, qint64 memoryLimit)
{
    jpeg_decompress_struct &info = decoder.info;
    info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = errorExit;
    decoder.errors.emit_message = emitMessage;
    decoder.errors.output_message = outputMessage;
    if (setjmp(decoder.exit)) {
        jpeg_destroy_decompress(&info);
        return decoder.failure;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = long(memoryLimit);
    decoder.source.init_source = initSource;
    decoder.source.fill_input_buffer = fillInputBuffer;
    decoder.source.skip_input_data = skipInputData;
    decoder.source.resync_to_restart = jpeg_resync_to_restart;
    decoder.source.term_source = termSource;
    info.src = &decoder.source;

    jpeg_read_header(&info, TRUE);
    if (int(info.image_width) != picture.width() || int(info.image_height) != picture.height())
        leave(decoder, "the picture is not the size its header gives");
    const bool cmyk = info.num_components == 4;
    if (info.num_components != 1 && info.num_components != 3 && !cmyk)
        leave(decoder, "a JPEG of an unknown kind");
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != picture.width() || int(info.output_height) != picture.height()
        || info.output_components != 4)
        leave(decoder, "a JPEG of an unknown kind");

    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        if (decoder.stop->stop_requested()) {
            decoder.stopped = true;
            leave(decoder, "stopped");
        }
        const int top = int(info.output_scanline);
        const int count = std::min(16, picture.height() - top);
        for (int i = 0; i < count; ++i)
            rows[i] = picture.scanLine(top + i);
        const int got = int(jpeg_read_scanlines(&info, rows, JDIMENSION(count)));
        if (cmyk)
            for (int i = 0; i < got; ++i)
                cmykToRgb(rows[i], picture.width());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return nullptr;
}

} // namespace

QImage readJpeg(QFile &file, const std::stop_token &stop)
{
    const LoadNeeds needs = readJpegHeader(file);
    requireWithinBudget(needs.size, needs.besides);
    seekInFile(file, 0);
    QImage picture = newPicture(needs.size, QImage::Format_RGB32);
    if (picture.isNull())
        refuse("no memory for the picture");

    Decoder decoder;
    decoder.file = &file;
    decoder.stop = &stop;
    decoder.block.resize(64 * 1024);
    // What the decoder takes for itself beyond the picture: its coefficients and rows.
    const qint64 memoryLimit = LoadByteLimit - pictureBytes(needs.size);
    const char *failure = decodeInto(decoder, picture, memoryLimit);
    if (decoder.stopped)
        endStoppedLoad();
    if (decoder.readFailure)
        throw *decoder.readFailure;
    if (failure)
        refuse(failure);
    return picture;
}
