// SPDX-License-Identifier: MIT
#include "support/DamagedPictures.h"

#include "support/Bitmaps.h"
#include "support/GifFiles.h"
#include "support/HostilePictures.h"
#include "support/TestFiles.h"

namespace {

// The picture is always 4 x 3, so a row is left after 4 pixels and the picture after 3 rows.
// fromHex() skips the spaces, which only set the codes apart. A nonzero first byte is a run length
// with its index; after 00, 00 ends the line, 01 ends the bitmap, 02 moves right and up by the
// next two bytes, and a larger number counts literal pixels, padded to an even length.
QByteArray rle8(const char *hex)
{
    return rleBitmapFile(8, {4, 3}, QByteArray::fromHex(hex));
}

} // namespace

std::vector<NamedFile> damagedBitmaps()
{
    // A sound file to break one field at a time: rows of 24 bytes, 5 of them, after 54 bytes of
    // headers, 174 in all.
    const QByteArray rgb24 = bitmapFile(BitmapKind::Rgb24, {7, 5});
    // The patched offsets are file positions: 10 pixel offset, 14 header size, 18 width, 22
    // height, 26 planes, 30 compression, 46 colour count, 54 the first bit mask. The OS/2 header
    // has 16-bit sizes, so its height is at 20. Of the streams, "0301 0201" puts 3 + 2 = 5 pixels
    // in a row of 4, though neither run is too long by itself.
    return {
        {"32 bits, 64 x 64, in 55 bytes", bitmapHeaderClaiming({64, 64}, 32, 0).left(55)},
        {"pixel data offset 0, inside the header",
         patched32(bitmapHeaderClaiming({4, 32767}, 24, 0) + QByteArray(20, '\x40'), 10, 0)},
        {"pixel data offset inside the palette", patched32(bitmapFile(BitmapKind::Palette8, {7, 5}), 10, 14 + 40 + 512)},
        {"pixel data offset past the end of the file", patched32(rgb24, 10, rgb24.size() + 100)},
        {"8 bits, 32767 rows claimed, 3 present", patched32(bitmapFile(BitmapKind::Palette8, {7, 3}), 22, 32767)},
        {"OS-2, height 65535", patched16(bitmapFile(BitmapKind::Os2Rgb24, {7, 5}), 20, 65535)},
        {"OS-2, width 65535", patched16(bitmapFile(BitmapKind::Os2Rgb24, {7, 5}), 18, 65535)},
        {"height of -2^31", patched32(rgb24, 22, 0x80000000)},
        {"two planes", patched16(rgb24, 26, 2)},
        {"a header of 41 bytes", patched32(rgb24, 14, 41)},
        {"24 bits with bit fields", patched32(rgb24, 30, 3)},
        {"bit fields of scattered bits", patched32(bitmapFile(BitmapKind::Rgb565, {7, 5}), 54, 0xf00f)},
        {"8 bits, a colour beyond a palette of 2", patched32(bitmapFile(BitmapKind::Palette8, {7, 5}), 46, 2)},
        {"4 bits, a palette of 17 colours", patched32(bitmapFile(BitmapKind::Palette4, {7, 5}), 46, 17)},
        {"RLE8, no end of bitmap", rle8("0401 0000 0401")},
        {"RLE8, ends inside literal pixels", rle8("0004 0102")},
        {"RLE8, ends inside a move", rle8("0002 01")},
        {"RLE8, a run leaves the row", rle8("0501 0001")},
        {"RLE8, two runs leave the row", rle8("0301 0201 0001")},
        {"RLE8, literal pixels leave the row", rle8("0005 0102030201 00 0001")},
        {"RLE8, a move leaves the row", rle8("0002 0500 0001")},
        {"RLE8, a move leaves the picture", rle8("0002 0003 0001")},
        {"RLE8, a line ends below the picture", rle8("0000 0000 0000 0000 0001")},
        {"RLE8, a run below the picture", rle8("0000 0000 0000 0101 0001")},
        {"RLE8, a colour beyond a palette of 4", patched32(rle8("0405 0001"), 46, 4)},
        {"RLE4, a run leaves the row", rleBitmapFile(4, {4, 3}, QByteArray::fromHex("0512 0001"))},
        {"RLE4, no end of bitmap", rleBitmapFile(4, {4, 3}, QByteArray::fromHex("0412 0000"))},
    };
}

std::vector<NamedFile> damagedPngsGifsAndJpegs()
{
    const QImage indexed = noisePicture({5, 4}).convertToFormat(QImage::Format_Indexed8);
    QByteArray tall = gifFile(indexed);
    // 13 bytes of header and screen descriptor and 768 of global colour table come first; byte 7
    // of the image descriptor is then the low byte of the height. The offset holds only while the
    // file has a full global table and nothing between it and the descriptor.
    tall[768 + 13 + 7] = 5; // the picture claims 5 rows, its codes hold 4
    GifLayout small;
    // Larger than the 5 x 4 picture, so part of the screen is left uncovered, and without a global
    // table there is no colour to fill it with.
    small.screen = {8, 8};
    small.globalTable = false;
    const QByteArray jpeg = encodedPicture(noisePicture({64, 48}), "jpeg");
    const QByteArray progressive = encodedPicture(noisePicture({64, 48}), "jpeg", true);
    // The JPEG end-of-image marker. With it appended, a look at the last two bytes cannot tell the
    // shortened files from whole ones.
    const QByteArray end("\xff\xd9", 2);
    return {
        {"GIF whose codes end before its last pixel", tall},
        {"GIF on a larger screen, with no background colour", gifFile(indexed, small)},
        {"JPEG whose data ends early, then ends as a whole file does", jpeg.left(jpeg.size() * 3 / 4) + end},
        {"progressive JPEG whose data ends early, then ends as a whole file does",
         progressive.left(progressive.size() * 3 / 4) + end},
        {"progressive JPEG cut after its DC scan, then ended", progressiveJpegCutAfterItsDcScan({64, 48})},
        {"progressive JPEG whose last scan comes twice", jpegWithRepeatedLastScan({64, 48}, 1)},
        {"progressive JPEG whose last scan comes 5000 times more", jpegWithRepeatedLastScan({64, 48}, 5000)},
#ifndef Q_OS_WIN
        // Windows' build decodes PNG with Qt's reader, which shows colour 0 (docs/porting.md).
        {"JPEG of a scan a component, cut after its first scan, then ended", jpegCutAfterItsFirstComponent({64, 48})},
        {"palette PNG of 2 colours whose pixels use index 200", palettePngBeyondItsPalette()},
        {"interlaced palette PNG of 2 colours, a pixel of index 200", interlacedPalettePngBeyondItsPalette()},
#endif
    };
}

std::vector<NamedFile> picturesBeyondTheBudget()
{
    // The real pixels behind most of the claims, few enough to keep every file small.
    const QImage small = noisePicture({16, 16});
    GifLayout screen;
    // One column more than 16384 x 16384, which is 2^28 pixels.
    screen.screen = {16385, 16384};
    // Not every case is about area. 16383 x 16383 stays under 2^28 pixels, 13000 x 13000 reaches
    // 1,352,000,000 bytes only at 8 bytes a pixel, and 40000 x 1 is a small area with a long side.
    // chopped(2) removes the end-of-bitmap code and leaves a single run.
    return {
        {"progressive JPEG claiming 16383 x 16383, its coefficients beyond the budget",
         jpegClaiming(small, {16383, 16383}, true)},
        {"JPEG claiming 16384 x 16385", jpegClaiming(small, {16384, 16385}, false)},
        {"PNG of 16 bits a channel claiming 13000 x 13000, decoded at 8 bytes a pixel",
         pngClaiming(small.convertToFormat(QImage::Format_RGBX64), {13000, 13000})},
        {"PNG claiming 16384 x 16385", pngClaiming(small, {16384, 16385})},
        {"PNG claiming 40000 x 1", pngClaiming(small, {40000, 1})},
        {"GIF of one pixel on a screen of 16385 x 16384",
         gifFile(small.convertToFormat(QImage::Format_Indexed8).copy(0, 0, 1, 1), screen)},
        {"bitmap claiming 16385 x 16384", bitmapHeaderClaiming({16385, 16384}, 24, 0)},
        {"RLE8 bitmap claiming 16383 x 16383, its stream cut short",
         bitmapHeaderClaiming({16383, 16383}, 8, 1).chopped(2)},
    };
}
