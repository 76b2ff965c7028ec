// SPDX-License-Identifier: MIT
// The decode alone, in a process of its own: a picture file decoded as the program decodes it
// for its canvas, then one empty line on standard output (frame_wait --line times it).
// Usage: decode_alone PICTURE.
#include "files/PictureLoader.h"
#include "platform/ToolkitError.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_alone PICTURE\n");
        return 2;
    }
    try {
        const QImage picture = LoadPicture(QString::fromLocal8Bit(argv[1]));
        if (picture.isNull())
            return 1;
    } catch (const ToolkitError &error) {
        std::fprintf(stderr, "decode_alone: %s\n", error.what());
        return 1;
    }
    return std::puts("") < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
