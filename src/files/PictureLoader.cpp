// SPDX-License-Identifier: MIT
#include "files/PictureLoader.h"

#include "files/BitmapReader.h"
#include "files/PictureDevice.h"
#include "files/QtPictureReader.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#ifdef QUORVANE_OWN_PNG_AND_JPEG
#include "files/JpegReader.h"
#include "files/PngReader.h"
#endif

#include <QImageReader>

#include <algorithm>

namespace {

// Recognises a picture by its content and hands it to the reader for its format. A PictureFile
// keeps the file open between the format test in its constructor and decode(), so both work on the
// same open file. isPictureFile() makes the same test without decoding.
bool isPictureFormat(const QByteArray &format)
{
    return std::any_of(std::begin(PictureFormats), std::end(PictureFormats),
                       [&format](const char *known) { return format == known; });
}

// Told from its first bytes; a read that fails is not taken for a file too short to tell.
QByteArray formatOf(QFile &file)
{
    PictureDevice device(file);
    const QByteArray format = QImageReader::imageFormat(&device);
    // Must come before the format is used: a failed read would otherwise look like an unknown
    // format.
    device.throwIfAReadFailed();
    return format;
}

} // namespace

bool isPictureFile(const QString &path)
{
    QFile file;
    openRegularFile(file, path);
    return isPictureFormat(formatOf(file));
}

PictureFile::PictureFile(const QString &path)
{
    openRegularFile(file_, path);
    format_ = formatOf(file_);
    if (!isPictureFormat(format_))
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "not a picture of a known format");
}

// Qt's allocation limit is in MiB and holds for the whole process; it becomes 1024 + 256 = 1280
// here.
QImage PictureFile::decode(const std::stop_token &stop)
{
    // Ours, whatever QT_IMAGEIO_MAXALLOC says: the budget decides, from the header.
    QImageReader::setAllocationLimit(int(LoadByteLimit >> 20));
    if (format_ == "bmp")
        return readBitmap(file_, stop);
#ifdef QUORVANE_OWN_PNG_AND_JPEG
    if (format_ == "png")
        return readPng(file_, stop);
    if (format_ == "jpeg")
        return readJpeg(file_, stop);
#endif
    // Takes gif, and also png and jpeg in builds without QUORVANE_OWN_PNG_AND_JPEG.
    return readWithQt(file_, format_, stop);
}

QImage LoadPicture(const QString &path)
{
    // The temporary lives until decode() has returned, then closes the file.
    return PictureFile(path).decode();
}
