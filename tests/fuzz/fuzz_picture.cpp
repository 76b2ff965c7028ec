// SPDX-License-Identifier: MIT
// The program's own image-loading path, on any file: the format list, the budget checked from
// the header, our bitmap reader, Qt's decoders and the conversion to 32 bits. It either refuses
// with a ToolkitError or gives a 32-bit picture within the budget, every pixel of which comes
// from the file: each input is loaded twice, with every allocation filled with other bytes each
// time, and a pixel that shows memory the decoder never wrote differs between the two.
#include "files/PictureLoader.h"
#include "platform/ToolkitError.h"

#include <QGuiApplication>

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input lives in memory, as a file with a path of its own: nothing is left on any disk.
int input = -1;
QString inputPath;

// What new allocations are filled with while a load runs (0: left as they are).
int fillByte = 0;

void fillNewMemory(const volatile void *memory, size_t size)
{
    // Beyond this, a large picture's memory keeps what the system gives it: the same both times.
    constexpr size_t FillLimit = size_t(64) << 20;
    if (fillByte)
        std::memset(const_cast<void *>(memory), fillByte, std::min(size, FillLimit));
}

std::optional<QImage> load(int fill)
{
    fillByte = fill;
    std::optional<QImage> picture;
    try {
        picture = LoadPicture(inputPath);
    } catch (const ToolkitError &) {
    }
    fillByte = 0;
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer leaves through exit(), after which Qt cannot be torn down.
    new QGuiApplication(*argc, *argv);
    input = ::memfd_create("picture", MFD_CLOEXEC);
    if (input < 0)
        std::abort();
    inputPath = QStringLiteral("/proc/self/fd/%1").arg(input);
    // Both hooks or none: the sanitizer refuses a missing one and installs nothing.
    if (!__sanitizer_install_malloc_and_free_hooks(fillNewMemory, [](const volatile void *) {}))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (::ftruncate(input, 0) != 0 || ::pwrite(input, data, size, 0) != ssize_t(size))
        std::abort();
    const std::optional<QImage> first = load(0x5a);
    const std::optional<QImage> second = load(0xa5);
    if (first.has_value() != second.has_value())
        std::abort();
    if (!first)
        return 0;
    const QImage &picture = *first;
    const bool holdable = !picture.isNull() && picture.width() <= PictureSideLimit
                          && picture.height() <= PictureSideLimit && pictureBytes(picture.size()) <= PictureByteLimit;
    const bool canvasFormat = picture.format() == QImage::Format_RGB32
                              || picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (!holdable || !canvasFormat || picture.devicePixelRatio() != 1.0)
        std::abort();
    if (picture.format() != second->format() || std::memcmp(picture.constBits(), second->constBits(), size_t(picture.sizeInBytes())) != 0)
        std::abort();
    return 0;
}
