// SPDX-License-Identifier: MIT
#include "Inputs.h"

#include "SystemReason.h"
#include "files/GifHeader.h"
#include "files/JpegHeader.h"
#include "files/PictureBudget.h"
#include "files/PictureLoader.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <quorvane/collision_reader.hpp>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// What is at the name, for the message: nothing when it is a regular file.
std::optional<QString> notARegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    // stat follows symbolic links, so a link is judged by its target. That is what lets the
    // temporary link a QtFileName may hold pass as a regular file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("cannot open %1: ") + systemReason(errno);
    if (S_ISREG(status.st_mode))
        return std::nullopt;
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("cannot read %1: ") + systemReason(EISDIR);
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("cannot read %1: a named pipe, not a regular file");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("cannot read %1: a device, not a regular file");
    return QStringLiteral("cannot read %1: not a regular file");
#else
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("cannot open %1: ") + systemReason(ENOENT);
    if (info.isDir())
        return QStringLiteral("cannot read %1: ") + systemReason(EISDIR);
    if (!info.isFile())
        return QStringLiteral("cannot read %1: not a regular file");
    return std::nullopt;
#endif
}

// Opens it through the program's own regular-file check; the first look at the name only
// words the message, and the check holds whatever the name meets in between.
void openInput(QFile &file, const QtFileName &path, const NativeName &name)
{
    // The check and the opening use the path, while messages show the name as the user gave it,
    // since the path may be a temporary link. The refusal still holds its %1, which is filled in
    // here.
    if (const auto refusal = notARegularFile(path.path()))
        throw Unusable{refusal->arg(displayName(name))};
    // Cleared so that a value found after a failure was set during the opening and is not left
    // over from an earlier call.
    errno = 0;
    try {
        openRegularFile(file, path.path());
    } catch (const ToolkitError &error) {
        // Copied before any message is built, because the calls that build it may change errno.
        // When it is still 0, the exception's own text gives the reason.
        const int cause = errno;
        throw Unusable{QStringLiteral("cannot open %1: %2")
                           .arg(displayName(name), cause ? systemReason(cause) : QString::fromUtf8(error.what()))};
    }
}

// Reads until the end or the limit, whichever comes first. Longer input comes back cut at the
// limit without an error, so the caller has to judge by the length.
QByteArray readUpTo(QIODevice &device, qint64 limit, const QString &name)
{
    QByteArray bytes(limit, Qt::Uninitialized);
    qint64 have = 0;
    while (have < limit) {
        // A read may return fewer bytes than asked for, so each one continues where the last
        // stopped; only 0 counts as the end.
        const qint64 got = device.read(bytes.data() + have, limit - have);
        if (got < 0)
            throw Unusable{QStringLiteral("cannot read %1: %2").arg(name, device.errorString())};
        if (got == 0)
            break;
        have += got;
    }
    // Drops the tail of the buffer, which was never written.
    bytes.truncate(have);
    return bytes;
}

// A Windows bitmap's size from its info header, as the program's reader takes it: a
// BITMAPCOREHEADER gives 16-bit sides, the others 32-bit ones, a negative height for rows
// stored top-down.
QSize bitmapSize(QFile &file)
{
    // 26 bytes reach just past the last field needed: a 32-bit height at offset 22, or the end of
    // a 12-byte core header that starts at 14.
    uchar head[26] = {};
    if (!file.seek(0) || file.read(reinterpret_cast<char *>(head), sizeof head) != qint64(sizeof head))
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "no bitmap header");
    // Fields are little-endian, so the highest byte is taken first: 40 01 (hex) at offset 18 gives
    // 0x01, then 0x0140, a width of 320.
    const auto field = [&head](int at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | head[at + i];
        return value;
    };
    qint64 width, height;
    if (field(14, 4) == 12) {
        width = field(18, 2);
        height = field(20, 2);
    } else {
        width = qint32(field(18, 4));
        // Widened before abs, since the lowest 32-bit value has no positive counterpart in 32
        // bits.
        height = std::abs(qint64(qint32(field(22, 4))));
    }
    // Tested on the 64-bit values, before the casts to int. A width field of FFFFFFFF has become
    // -1 by now and is refused here.
    if (width <= 0 || height == 0 || width > PictureSideLimit || height > PictureSideLimit)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "no size we can hold in the header");
    return QSize(int(width), int(height));
}

// Through the C library, which takes the end of a pipe on Windows for the end it is; Qt's file
// reports it as an error there.
QByteArray readStandardInput(qint64 limit)
{
    QByteArray bytes(limit, Qt::Uninitialized);
    errno = 0;
    // fread returns a short count only at the end of input or on an error, and ferror tells the
    // two apart.
    const size_t got = std::fread(bytes.data(), 1, size_t(limit), stdin);
    if (got < size_t(limit) && std::ferror(stdin))
        throw Unusable{QStringLiteral("cannot read the standard input: %1").arg(systemReason(errno))};
    bytes.truncate(qsizetype(got));
    return bytes;
}

bool knownFormat(const QByteArray &format)
{
    return std::any_of(std::begin(PictureFormats), std::end(PictureFormats),
                       [&format](const char *known) { return format == known; });
}

} // namespace

QByteArray readCollisionBytes(const NativeName &name)
{
    // Enough to judge any file: a line past the largest one says that it goes on.
    constexpr qint64 limit = qint64(quorvane::max_file_bytes + quorvane::max_line_bytes);
    // Decided before any look at the file system, so a file really called "-" has to be given as
    // "./-".
    if (name == "-")
        return readStandardInput(limit);
    QFile file;
    const QtFileName path(name);
    openInput(file, path, name);
    return readUpTo(file, limit, displayName(name));
}

PictureSize pictureSize(const NativeName &name)
{
    const QtFileName path(name);
    QFile file;
    openInput(file, path, name);
    // Builds the exception without throwing it. An Unusable thrown inside the try below passes the
    // ToolkitError handler, so its message is not wrapped twice.
    const auto refused = [&name](const QString &why) {
        return Unusable{QStringLiteral("cannot load the picture %1: %2").arg(displayName(name), why)};
    };
    // Judged from the file's contents, not from its extension.
    const QByteArray format = QImageReader::imageFormat(&file);
    if (!knownFormat(format))
        throw refused(QStringLiteral("not a picture of a known format"));
    try {
        QSize size;
        if (format == "bmp") {
            size = bitmapSize(file);
        } else if (format == "jpeg") {
            size = readJpegHeader(file).size;
        } else if (format == "gif") {
            size = readGifHeader(file).size;
        } else {
            if (!file.seek(0))
                throw refused(file.errorString());
            QImageReader reader(&file, format);
            // Keeps the reader to the format that was checked against the known ones, instead of
            // letting it choose another.
            reader.setAutoDetectImageFormat(false);
            size = reader.size();
            if (!size.isValid())
                throw refused(QStringLiteral("cannot read the header"));
        }
        // Still inside the try, so a ToolkitError thrown here also reaches the user with the
        // picture's name.
        requireWithinBudget(size);
        return {size.width(), size.height()};
    } catch (const ToolkitError &error) {
        throw refused(QString::fromUtf8(error.what()));
    }
}

QImage loadPicture(const NativeName &name)
{
    // Has to outlive the LoadPicture call, because the path may lead through a link that is
    // removed with this object.
    const QtFileName path(name);
    {
        // Nothing is read through the probe: it is opened for the checks and their messages, and
        // closed at the end of this block, before the picture is loaded by path.
        QFile probe;
        openInput(probe, path, name);
    }
    try {
        return LoadPicture(path.path());
    } catch (const ToolkitError &error) {
        throw Unusable{QStringLiteral("cannot load the picture %1: %2").arg(displayName(name), QString::fromUtf8(error.what()))};
    }
}
