// SPDX-License-Identifier: MIT
#include "files/JpegHeader.h"

#include "files/FileStream.h"
#include "platform/ToolkitError.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

void need(bool got)
{
    if (!got)
        refuse("the file ends before its end-of-image marker");
}

constexpr uchar StartOfScan = 0xda, EndOfImage = 0xd9;

bool isFrame(uchar marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool isProgressive(uchar marker)
{
    return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
}

bool standsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

// The marker after a run of 0xff fill bytes; the first 0xff has been read.
uchar markerAfterFill(FileStream &in)
{
    uchar marker;
    do
        need(in.byte(marker));
    while (marker == 0xff);
    return marker;
}

qint64 roundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

struct Component {
    int h;
    int v;
};

// What the decoder holds for the whole picture when it must see every scan before it can give
// the first row: 64 coefficients of 2 bytes for each 8 x 8 block of every component.
qint64 coefficientBytes(QSize size, const std::vector<Component> &components)
{
    int largestH = 1, largestV = 1;
    for (const Component &c : components) {
        largestH = std::max(largestH, c.h);
        largestV = std::max(largestV, c.v);
    }
    qint64 bytes = 0;
    for (const Component &c : components) {
        const qint64 across = (qint64(size.width()) * c.h + 8 * largestH - 1) / (8 * largestH);
        const qint64 down = (qint64(size.height()) * c.v + 8 * largestV - 1) / (8 * largestV);
        bytes += roundUp(across, c.h) * roundUp(down, c.v) * 64 * 2;
    }
    return bytes;
}

} // namespace

LoadNeeds readJpegHeader(QFile &file)
{
    FileStream in(file, 0);
    uchar start[2];
    if (!in.take(start, 2) || start[0] != 0xff || start[1] != 0xd8)
        refuse("no JPEG header");

    LoadNeeds needs;
    std::vector<Component> components;
    bool progressive = false;
    bool wholePicture = false;
    int scans = 0;
    for (uchar marker = 0;;) {
        if (marker == 0) {
            // The decoder passes over stray bytes between segments, as this does.
            need(in.skipPast(0xff));
            marker = markerAfterFill(in);
        }
        if (marker == EndOfImage)
            break;
        const uchar current = marker;
        marker = 0;
        if (standsAlone(current))
            continue;
        uchar length[2];
        need(in.take(length, 2));
        const int body = (length[0] << 8 | length[1]) - 2;
        if (body < 0)
            refuse("a damaged segment");
        if (isFrame(current)) {
            std::vector<uchar> frame(static_cast<size_t>(body));
            need(in.take(frame.data(), body));
            if (!components.empty() || body < 6 || body < 6 + 3 * frame[5])
                refuse("a damaged frame header");
            needs.size = {frame[3] << 8 | frame[4], frame[1] << 8 | frame[2]};
            for (int i = 0; i < frame[5]; ++i) {
                const uchar sampling = frame[size_t(7 + 3 * i)];
                if ((sampling >> 4) == 0 || (sampling & 15) == 0)
                    refuse("a damaged frame header");
                components.push_back({sampling >> 4, sampling & 15});
            }
            if (components.empty())
                refuse("a damaged frame header");
            progressive = isProgressive(current);
        } else if (current == StartOfScan) {
            uchar inScan;
            need(in.byte(inScan));
            need(in.skip(body - 1));
            if (components.empty())
                refuse("a scan before the frame header");
            if (scans++ == 0 && inScan < components.size())
                wholePicture = true;
            // The scan's coded data runs to the next marker; a 0xff in it is followed by 0 or
            // by a restart marker.
            while (marker == 0) {
                need(in.skipPast(0xff));
                const uchar next = markerAfterFill(in);
                if (next != 0 && !(next >= 0xd0 && next <= 0xd7))
                    marker = next;
            }
        } else {
            need(in.skip(body));
        }
    }
    if (components.empty() || scans == 0)
        refuse("no picture in the file");
    if (progressive || wholePicture)
        needs.besides = coefficientBytes(needs.size, components);
    return needs;
}
