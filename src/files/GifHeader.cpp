// SPDX-License-Identifier: MIT
#include "files/GifHeader.h"

#include "files/FileStream.h"
#include "files/PictureBudget.h"
#include "platform/ToolkitError.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Checks the first picture of a GIF without drawing it, and works out the picture's size and any
// extra memory its decoding takes. readGifHeader goes through one FileStream in file order, so
// each step has to consume exactly its own bytes for the next to start in the right place.
// countCodes then replays the LZW codes, and its totals are compared with the picture's area and
// colour table. Failed reads pass through need to refuse, which throws.
[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

// Low byte first: 0x40, 0x01 is 320.
int word(const uchar *at)
{
    return at[0] | at[1] << 8;
}

void need(bool got)
{
    if (!got)
        refuse("the file ends before its first picture does");
}

// Each sub-block is a size byte and that many bytes; a size of 0 ends the chain.
void skipSubBlocks(FileStream &in)
{
    for (uchar size; need(in.byte(size)), size != 0;)
        need(in.skip(size));
}

// Follows the first picture's LZW codes as the decoder does, counting the pixels they give and
// the largest colour index among them, without making a single pixel: each code's length is
// kept, so the walk costs the file's size, not the pixels. Codes the decoder would follow into
// table entries that do not exist yet are refused, and so are codes that give more than `most`
// pixels, which the decoder would go on expanding past the picture's last pixel.
struct Codes {
    qint64 pixels = 0;
    int largestIndex = 0;
};

Codes countCodes(FileStream &in, int minimumSize, qint64 most)
{
    constexpr int Largest = 4096;
    const int clear = 1 << minimumSize;
    const int end = clear + 1;
    std::array<int, Largest> length{}; // of each code's string
    const auto lengthOf = [&](int code) { return code < clear + 2 ? 1 : length[size_t(code)]; };
    int codeSize = minimumSize + 1;
    int next = clear + 2;
    int limit = 2 * clear;
    bool first = true;
    int previous = 0;
    Codes counted;

    quint32 bits = 0;
    int held = 0;
    bool ended = false;
    for (uchar size; need(in.byte(size)), size != 0;) {
        uchar block[255];
        need(in.take(block, size));
        for (int i = 0; i < size && !ended; ++i) {
            bits |= quint32(block[i]) << held;
            held += 8;
            while (held >= codeSize && !ended) {
                const int code = int(bits & ((1u << codeSize) - 1));
                bits >>= codeSize;
                held -= codeSize;
                if (code == clear) {
                    codeSize = minimumSize + 1;
                    next = clear + 2;
                    limit = 2 * clear;
                    first = true;
                } else if (code == end) {
                    ended = true;
                } else if (first) {
                    if (code >= clear)
                        refuse("the picture's data starts with an unknown code");
                    counted.pixels += 1;
                    counted.largestIndex = std::max(counted.largestIndex, code);
                    previous = code;
                    first = false;
                } else {
                    if (code > next)
                        refuse("the picture's data uses a code before it exists");
                    if (code < clear)
                        counted.largestIndex = std::max(counted.largestIndex, code);
                    counted.pixels += code == next ? lengthOf(previous) + 1 : lengthOf(code);
                    if (next < Largest) {
                        length[size_t(next)] = lengthOf(previous) + 1;
                        if (++next >= limit && limit < Largest) {
                            limit *= 2;
                            ++codeSize;
                        }
                    }
                    previous = code;
                }
                if (counted.pixels > most)
                    refuse("the picture's data goes on past its last pixel");
            }
        }
    }
    return counted;
}

} // namespace

GifHeader readGifFrame(QFile &file)
{
    FileStream in(file, 0);
    uchar screen[13];
    if (!in.take(screen, sizeof screen) || std::memcmp(screen, "GIF", 3) != 0)
        refuse("no GIF header");
    const int screenWidth = word(screen + 6);
    const int screenHeight = word(screen + 8);
    const bool globalTable = screen[10] & 0x80;
    const int globalColours = globalTable ? 2 << (screen[10] & 7) : 0;
    need(in.skip(3 * globalColours));

    int transparent = -1;
    int disposal = 0;
    for (uchar introducer; need(in.byte(introducer)), introducer != 0x2c;) {
        if (introducer != 0x21)
            refuse("no picture in the file");
        uchar label;
        need(in.byte(label));
        if (label == 0xf9) { // graphic control: disposal and transparency of the next picture
            uchar control[6];
            need(in.take(control, 1));
            if (control[0] >= 4) {
                need(in.take(control + 1, 4));
                need(in.skip(control[0] - 4));
                disposal = (control[1] >> 2) & 7;
                transparent = control[1] & 1 ? control[4] : -1;
            } else {
                need(in.skip(control[0]));
            }
        }
        skipSubBlocks(in);
    }

    uchar descriptor[9];
    need(in.take(descriptor, sizeof descriptor));
    const int left = word(descriptor), top = word(descriptor + 2);
    const int width = word(descriptor + 4), height = word(descriptor + 6);
    // The decoder expands every pixel of the frame, also those the screen crops: a frame that
    // holds more than the largest picture would keep it busy for a picture of any size.
    if (pictureBytes(QSize(width, height)) > PictureByteLimit)
        refuse("the first picture's frame holds more pixels than the largest picture");
    const bool localTable = descriptor[8] & 0x80;
    const int colours = localTable ? 2 << (descriptor[8] & 7) : globalColours;
    need(in.skip(localTable ? 3 * colours : 0));
    uchar minimumSize;
    need(in.byte(minimumSize));
    if (minimumSize < 1 || minimumSize > 11)
        refuse("the picture's codes have an unknown size");
    GifHeader header;
    LoadNeeds &needs = header.needs;
    needs.size = {screenWidth > 0 ? screenWidth : left + width, screenHeight > 0 ? screenHeight : top + height};
    // Where the first picture does not cover the screen, the decoder shows the transparent
    // colour or the background colour; without either, there is nothing to show.
    const bool covers = left == 0 && top == 0 && width >= needs.size.width() && height >= needs.size.height();
    const int background = screen[11];
    if (disposal == 3) // the decoder keeps what the picture covers, to restore it later
        needs.besides = qint64(std::min(width, needs.size.width())) * std::min(height, needs.size.height()) * 4;
    header.codes = {in.position(), minimumSize, qint64(width) * height, colours,
                    covers || transparent >= 0 || (globalTable && background < colours)};
    return header;
}

void checkGifCodes(QFile &file, const GifCodes &codes)
{
    FileStream in(file, codes.at);
    // An encoder's codes end with the picture's last pixel; a code's string is at most as long
    // as the table, so the last one may reach that far past it and no further.
    constexpr qint64 LongestString = 4096;
    const Codes counted = countCodes(in, codes.minimumSize, codes.pixels + LongestString);
    if (counted.pixels < codes.pixels)
        refuse("the picture's data ends before its last pixel");
    if (codes.colours == 0 || counted.largestIndex >= codes.colours)
        refuse("a pixel names a colour beyond the palette");
    if (!codes.coloured)
        refuse("part of the picture has no colour in the file");
}

LoadNeeds readGifHeader(QFile &file)
{
    const GifHeader header = readGifFrame(file);
    checkGifCodes(file, header.codes);
    return header.needs;
}
