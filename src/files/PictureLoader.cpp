// SPDX-License-Identifier: MIT
#include "files/PictureLoader.h"

#include "files/BitmapReader.h"
#include "files/QtPictureReader.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace {

bool isPictureFormat(const QByteArray &format)
{
    return std::any_of(std::begin(PictureFormats), std::end(PictureFormats),
                       [&format](const char *known) { return format == known; });
}

} // namespace

bool IsPictureFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    return isPictureFormat(QImageReader::imageFormat(&file));
}

QImage LoadPicture(const QString &path)
{
    // Ours, whatever QT_IMAGEIO_MAXALLOC says: the budget decides, from the header.
    QImageReader::setAllocationLimit(int(LoadByteLimit >> 20));

    QFile file;
    openRegularFile(file, path);
    const QByteArray format = QImageReader::imageFormat(&file);
    if (!isPictureFormat(format))
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "not a picture of a known format");
    if (format == "bmp")
        return readBitmap(file);
    return readWithQt(file, format);
}
