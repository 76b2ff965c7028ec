// SPDX-License-Identifier: MIT
#include "support/HostilePictures.h"

#include "support/GifFiles.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QtEndian>

#ifndef Q_OS_WIN
#include <cstdio>
#include <limits>
#include <jpeglib.h>
#endif

namespace {

// Builds small PNG, GIF and JPEG files that strain a decoder or lack part of their data. Some
// start from a normally encoded picture and have bytes inserted, repeated or cut at chunk or
// marker boundaries; the palette PNGs and the GIF get their effect from chosen pixel indices and
// sizes instead. A JPEG that is cut or extended at its end gets an end-of-image marker again, so
// that it still ends like a whole file.
QByteArray noiseJpeg(QSize size, bool progressive)
{
    return encodedPicture(noisePicture(size), "jpeg", progressive);
}

const QByteArray EndOfImage("\xff\xd9", 2);

} // namespace

QByteArray pngWithTextChunks(int chunks, qsizetype inflatedBytes, bool afterTheData)
{
    const QByteArray png = encodedPicture(noisePicture({16, 16}), "png");
    // The 9 bytes are the keyword, its closing zero and the compression method 0.
    const QByteArray text = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlibStream(QByteArray(inflatedBytes, 'x')));
    // The end chunk takes 12 bytes: length, type and checksum of 4 each. The signature's 8 and the
    // header chunk's 25 make up the 33.
    QByteArray all;
    for (int i = 0; i < chunks; ++i)
        all += text;
    // After the signature and the header chunk, or before the end chunk.
    return afterTheData ? png.chopped(12) + all + png.right(12) : png.left(33) + all + png.mid(33);
}

QByteArray palettePngBeyondItsPalette()
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(4, header.data());
    qToBigEndian<quint32>(3, header.data() + 4);
    header[8] = 8; // bits
    header[9] = 3; // palette
    QByteArray rows;
    // A row is a filter byte of 0 and four pixels of index 200, while the palette below has just
    // entries 0 and 1.
    for (int y = 0; y < 3; ++y)
        rows += QByteArray(1, '\0') + QByteArray(4, char(200));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
           + pngChunk("PLTE", QByteArray::fromHex("ff0000" "0000ff")) + pngChunk("IDAT", zlibStream(rows))
           + pngChunk("IEND", {});
}

QByteArray interlacedPalettePngBeyondItsPalette()
{
    QImage picture(9, 9, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    picture.fill(1);
    picture.scanLine(8)[8] = 200; // in the last pass
    return interlacedPng(picture);
}

QByteArray transparentGif(QSize screen)
{
    QImage pixel(1, 1, QImage::Format_Indexed8);
    pixel.setColorTable({qRgb(32, 64, 128), qRgb(255, 255, 255)});
    pixel.setPixel(0, 0, 1);
    GifLayout layout;
    layout.screen = screen;
    layout.transparent = 0;
    return gifFile(pixel, layout);
}

namespace {

// A GIF of 2-bit colours whose codes make the longest strings they can, never clearing the
// table: each code the entry being made (the last string and its first pixel again, one
// longer), then the longest entry again and again, and single pixels to end on `pixels`
// exactly, or until the codes take `bytes`.
QByteArray gifOfLongStrings(QSize screen, QSize frame, qint64 pixels, qsizetype bytes)
{
    // 4 clears the table, 5 ends, new entries from 6, widening as the decoder widens them, up
    // to 12 bits; entry k gives k - 4 pixels.
    QByteArray data;
    quint32 bits = 0;
    int held = 0, codeSize = 3, next = 6, limit = 8;
    qint64 given = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        for (held += codeSize; held >= 8; held -= 8, bits >>= 8)
            data.append(char(bits & 0xff));
        given += code < 6 ? 1 : code - 4;
    };
    put(0);
    for (; next < 4096 && given + next - 4 <= pixels; ++next) {
        put(next);
        if (next + 1 >= limit && limit < 4096) {
            limit *= 2;
            ++codeSize;
        }
    }
    while (data.size() < bytes && given + 4091 <= pixels)
        put(4095);
    while (data.size() < bytes && given < pixels)
        put(0);
    put(5);
    if (held)
        data.append(char(bits & 0xff));

    const auto word = [](int value) { return QByteArray(1, char(value & 0xff)) + char(value >> 8); };
    QByteArray out = "GIF89a" + word(screen.width()) + word(screen.height()) + QByteArray("\x81\x00\x00", 3);
    out += QByteArray::fromHex("000000" "ffffff" "ff0000" "0000ff");
    out += QByteArray(",\0\0\0\0", 5) + word(frame.width()) + word(frame.height()) + QByteArray("\0\x02", 2);
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(';');
    return out;
}

} // namespace

QByteArray gifWithCodesPastItsPixel(qsizetype bytes)
{
    return gifOfLongStrings({1, 1}, {1, 1}, std::numeric_limits<qint64>::max(), bytes);
}

QByteArray gifWithFrameBeyondItsScreen(QSize frame)
{
    return gifOfLongStrings({1, 1}, frame, qint64(frame.width()) * frame.height(), std::numeric_limits<qsizetype>::max());
}

QByteArray jpegWithRepeatedLastScan(QSize size, int repeats)
{
    // One colour: each scan of it is a few hundred bytes, at any size.
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(qRgb(40, 90, 160));
    QByteArray jpeg = encodedPicture(flat, "jpeg", true).chopped(2);
    // The scan runs from the last start-of-scan marker to the end, the end-of-image marker having
    // been chopped off above.
    const QByteArray last = jpeg.mid(jpeg.lastIndexOf("\xff\xda"));
    for (int i = 0; i < repeats; ++i)
        jpeg += last;
    return jpeg + EndOfImage;
}

QByteArray jpegWithComments(QSize size, int count)
{
    const QByteArray jpeg = noiseJpeg(size, false);
    // The length field counts its own two bytes, so 65535 leaves 65533 for the text.
    QByteArray comment("\xff\xfe\xff\xff", 4);
    comment += QByteArray(0xffff - 2, 'c');
    QByteArray all;
    for (int i = 0; i < count; ++i)
        all += comment;
    return jpeg.left(2) + all + jpeg.mid(2);
}

QByteArray progressiveJpegCutAfterItsDcScan(QSize size)
{
    const QByteArray jpeg = noiseJpeg(size, true);
    // The search for the second scan begins past the first one's marker, and everything from the
    // second on is dropped.
    const qsizetype second = jpeg.indexOf("\xff\xda", jpeg.indexOf("\xff\xda") + 2);
    return jpeg.left(second) + EndOfImage;
}

#ifndef Q_OS_WIN
QByteArray jpegCutAfterItsFirstComponent(QSize size)
{
    const QImage picture = noisePicture(size).convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_scan_info scans[3] = {};
    for (int i = 0; i < 3; ++i) {
        scans[i].comps_in_scan = 1;
        scans[i].component_index[0] = i;
        scans[i].Se = 63;
    }
    // Set after jpeg_set_defaults(), which would clear it. Each scan carries one component with
    // all its coefficients, 0 to 63.
    info.scan_info = scans;
    info.num_scans = 3;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<JSAMPLE *>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied before the buffer is freed. jpeg_mem_dest() leaves that buffer to the
    // caller, and destroying the compressor does not release it.
    const QByteArray jpeg(reinterpret_cast<const char *>(out), qsizetype(outSize));
    jpeg_destroy_compress(&info);
    std::free(out);
    const qsizetype second = jpeg.indexOf("\xff\xda", jpeg.indexOf("\xff\xda") + 2);
    return jpeg.left(second) + EndOfImage;
}
#endif
