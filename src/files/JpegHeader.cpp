// SPDX-License-Identifier: MIT
#include "files/JpegHeader.h"

#include "files/FileStream.h"
#include "platform/ToolkitError.h"

#include <QFile>

#include <algorithm>
#include <array>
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
    int id;
    int h;
    int v;
    // For each of the 64 coefficients, the lowest bit the scans so far have given (-1: none).
    std::array<int, 64> lowestBit;
};

// More scans than any encoder writes (a progressive file of three components has ten): beyond
// them, each scan is another pass over the whole picture, for nothing.
constexpr int ScanLimit = 100;

// A scan header's components, spectral band and bits, checked against what the scans before
// it gave, as the decoder checks them: a scan that gives a coefficient's bits again or out of
// order, or gives an AC band before its DC, is a damaged progression.
void followScan(const std::vector<uchar> &scan, std::vector<Component> &components, bool progressive)
{
    if (scan.empty() || scan[0] == 0 || scan.size() < size_t(1 + 2 * scan[0] + 3))
        refuse("a damaged scan header");
    const int count = scan[0];
    const int first = scan[size_t(1 + 2 * count)], last = scan[size_t(2 + 2 * count)];
    const int high = scan[size_t(3 + 2 * count)] >> 4, low = scan[size_t(3 + 2 * count)] & 15;
    if (!progressive && (first != 0 || last != 63 || high != 0 || low != 0))
        refuse("a damaged scan header");
    if (progressive && (first > last || last > 63 || (first == 0 && last != 0) || (first > 0 && count != 1)
                        || (high != 0 && low != high - 1) || low > 13))
        refuse("an inconsistent progression");
    for (int i = 0; i < count; ++i) {
        const int id = scan[size_t(1 + 2 * i)];
        const auto component = std::find_if(components.begin(), components.end(),
                                            [id](const Component &c) { return c.id == id; });
        if (component == components.end())
            refuse("a scan of a component the frame does not have");
        if (first > 0 && component->lowestBit[0] < 0)
            refuse("an inconsistent progression");
        for (int k = first; k <= last; ++k) {
            int &bit = component->lowestBit[size_t(k)];
            if (bit < 0 ? high != 0 : high != bit || high == 0)
                refuse(progressive ? "an inconsistent progression" : "a component in two scans");
            bit = low;
        }
    }
}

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
                Component component{frame[size_t(6 + 3 * i)], sampling >> 4, sampling & 15, {}};
                component.lowestBit.fill(-1);
                components.push_back(component);
            }
            if (components.empty())
                refuse("a damaged frame header");
            progressive = isProgressive(current);
        } else if (current == StartOfScan) {
            std::vector<uchar> scan(static_cast<size_t>(body));
            need(in.take(scan.data(), body));
            if (components.empty())
                refuse("a scan before the frame header");
            if (++scans > ScanLimit)
                refuse("more scans than any encoder writes");
            followScan(scan, components, progressive);
            if (scans == 1 && scan[0] < components.size())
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
    // The decoder makes up what no scan gave (grey for a missing component, a blur for missing
    // detail) and does not say so.
    for (const Component &c : components)
        if (std::any_of(c.lowestBit.begin(), c.lowestBit.end(), [](int bit) { return bit != 0; }))
            refuse("a scan is missing");
    if (progressive || wholePicture)
        needs.besides = coefficientBytes(needs.size, components);
    return needs;
}
