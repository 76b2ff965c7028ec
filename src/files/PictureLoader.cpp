#include "files/PictureLoader.h"

#include "files/PlainBitmap.h"
#include "platform/ToolkitError.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

bool isPictureFormat(const QByteArray &format)
{
    return std::any_of(std::begin(PictureFormats), std::end(PictureFormats),
                       [&format](const char *known) { return format == known; });
}

} // namespace

QImage LoadPicture(const QString &path)
{
    // Ours, whatever QT_IMAGEIO_MAXALLOC says, and the same limit as the header check.
    QImageReader::setAllocationLimit(int(PictureByteLimit >> 20));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot open the file");
    const QByteArray format = QImageReader::imageFormat(&file);
    if (!isPictureFormat(format))
        refuse("not a picture of a known format");

    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    QSize size = reader.size();
    // Qt's bitmap reader gives a top-down bitmap's height as the header has it: negative.
    if (format == "bmp")
        size.setHeight(std::abs(size.height()));
    if (!size.isValid() || size.isEmpty())
        refuse("no size in the header");
    if (size.width() > PictureSideLimit || size.height() > PictureSideLimit
        || qint64(size.width()) * size.height() * 4 > PictureByteLimit)
        refuse("too large");

    if (format == "bmp") {
        QImage plain = readPlainBitmap(file);
        if (!plain.isNull())
            return plain;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.size() != size)
        refuse("cannot decode");
    // Palettes and grey levels become colours once, not on every repaint.
    if (picture.format() != QImage::Format_RGB32
        && picture.format() != QImage::Format_ARGB32_Premultiplied
        && picture.format() != QImage::Format_BGR888)
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                    : QImage::Format_RGB32);
    return picture;
}
