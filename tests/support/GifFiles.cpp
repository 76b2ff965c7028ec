// SPDX-License-Identifier: MIT
#include "support/GifFiles.h"

#include <QtEndian>

namespace {

// Writes a GIF89a of one picture by hand: header and screen size, palette, an optional
// transparency block, the picture's frame and its coded pixels. Sizes go out low byte first, as
// the format wants. The pixel codes are packed into bytes first and then cut into blocks that each
// begin with their length.
void put16(QByteArray &out, int value)
{
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

// Codes of 9 bits: 256 clears the table, 257 ends. A clear after every 254 pixels keeps the
// table from growing, so every pixel is one code of its own.
QByteArray codes(const QImage &picture)
{
    QByteArray out;
    quint32 bits = 0;
    int held = 0;
    // Codes fill bytes from the low bit up. The first, 256, gives byte 0x00 and leaves one bit
    // held; a pixel of 5 then joins it as 5 << 1 | 1, giving byte 0x0b.
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        held += 9;
        while (held >= 8) {
            out.append(char(bits & 0xff));
            bits >>= 8;
            held -= 8;
        }
    };
    // Starting at the limit puts a clear code before the first pixel.
    int sinceClear = 254;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (sinceClear == 254) {
                put(256);
                sinceClear = 0;
            }
            put(picture.constScanLine(y)[x]);
            ++sinceClear;
        }
    put(257);
    if (held)
        out.append(char(bits & 0xff));
    return out;
}

} // namespace

QByteArray gifFile(const QImage &picture, const GifLayout &layout)
{
    const QSize screen = layout.screen.isEmpty() ? picture.size() : layout.screen;
    QByteArray table;
    for (int i = 0; i < 256; ++i) {
        // Missing colours are filled with black, since the flags written with the table announce
        // 256 entries.
        const QRgb c = i < picture.colorCount() ? picture.color(i) : qRgb(0, 0, 0);
        table.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    QByteArray out("GIF89a");
    put16(out, screen.width());
    put16(out, screen.height());
    out.append(char(layout.globalTable ? 0xf7 : 0x70)).append(char(layout.background)).append('\0');
    if (layout.globalTable)
        out += table;
    if (layout.transparent >= 0)
        out += QByteArray("\x21\xf9\x04\x01\x00\x00", 6) + char(layout.transparent) + '\0';
    out.append(',');
    put16(out, layout.at.x());
    put16(out, layout.at.y());
    put16(out, picture.width());
    put16(out, picture.height());
    out.append(char(layout.globalTable ? 0x00 : 0x87));
    if (!layout.globalTable)
        out += table;
    out.append('\x08');
    const QByteArray data = codes(picture);
    // A block's length is one byte, so 600 bytes go out as 255, 255 and 90. The zero-length block
    // after the loop ends the data.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(';');
    return out;
}
