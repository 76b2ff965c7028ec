// The program's own image-loading path, on any file: the format list, the size check from the
// header, the allocation limit, our plain bitmap reader and the conversion. It either refuses
// with a ToolkitError or gives a picture the canvas can hold.
#include "files/PictureLoader.h"
#include "platform/ToolkitError.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer leaves through exit(), after which Qt cannot be torn down.
    new QGuiApplication(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("input"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        const QImage picture = LoadPicture(path);
        const bool holdable = !picture.isNull() && picture.width() <= PictureSideLimit
                              && picture.height() <= PictureSideLimit
                              && qint64(picture.width()) * picture.height() * 4 <= PictureByteLimit;
        const bool paintable = picture.format() == QImage::Format_RGB32
                               || picture.format() == QImage::Format_ARGB32_Premultiplied
                               || picture.format() == QImage::Format_BGR888;
        if (!holdable || !paintable || picture.devicePixelRatio() != 1.0)
            std::abort();
    } catch (const ToolkitError &) {
    }
    return 0;
}
