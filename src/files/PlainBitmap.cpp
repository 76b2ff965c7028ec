#include "files/PlainBitmap.h"

#include "platform/ToolkitError.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/uio.h>
#endif

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 InfoHeaderSize = 40; // BITMAPINFOHEADER; the later headers begin alike

template <typename T>
T field(const uchar *header, qint64 at)
{
    return qFromLittleEndian<T>(header + at);
}

} // namespace

namespace {

#ifdef Q_OS_UNIX
constexpr bool ReadsThroughHandle = true;
#else
constexpr bool ReadsThroughHandle = false;
#endif

// Reads the pixel rows at `offset` into the picture's rows, the rows of a bottom-up bitmap in
// reverse. Throws ToolkitError when any is short.
void readRows(QFile &file, QImage &picture, qint64 offset, qint64 stride, bool bottomUp)
{
    const qint64 rows = picture.height();
    const auto lineOf = [&](qint64 row) { return picture.scanLine(int(bottomUp ? rows - 1 - row : row)); };
#ifdef Q_OS_UNIX
    // The kernel copies each row to its place, IOV_MAX rows a call.
    std::vector<iovec> destinations;
    for (qint64 first = 0; first < rows;) {
        const qint64 count = std::min<qint64>(rows - first, IOV_MAX);
        destinations.resize(size_t(count));
        for (qint64 i = 0; i < count; ++i)
            destinations[size_t(i)] = {lineOf(first + i), size_t(stride)};
        const qint64 expected = count * stride;
        if (::preadv(file.handle(), destinations.data(), int(count), off_t(offset + first * stride)) != expected)
            throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot read the picture");
        first += count;
    }
#else
    // Without preadv (Windows): a read a row, still straight into the picture.
    if (!file.seek(offset))
        throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot read the picture");
    for (qint64 row = 0; row < rows; ++row) {
        if (file.read(reinterpret_cast<char *>(lineOf(row)), stride) != stride)
            throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot read the picture");
    }
#endif
}

QImage readPlainBitmapAt(QFile &file);

} // namespace

QImage readPlainBitmap(QFile &file)
{
    // Whatever is not read here goes to Qt's reader, which expects the file where it was.
    const qint64 position = file.pos();
    QImage picture = readPlainBitmapAt(file);
    if (picture.isNull())
        file.seek(position);
    return picture;
}

namespace {

QImage readPlainBitmapAt(QFile &file)
{
    const qint64 fileSize = file.size();
    uchar header[FileHeaderSize + InfoHeaderSize];
    if (fileSize < qint64(sizeof header) || !file.seek(0)
        || file.read(reinterpret_cast<char *>(header), sizeof header) != qint64(sizeof header))
        return {};
    const quint32 pixelOffset = field<quint32>(header, 10);
    const quint32 infoSize = field<quint32>(header, 14);
    const qint32 width = field<qint32>(header, 18);
    const qint32 height = field<qint32>(header, 22);
    const quint16 planes = field<quint16>(header, 26);
    const quint16 bitsPerPixel = field<quint16>(header, 28);
    const quint32 compression = field<quint32>(header, 30);
    if (header[0] != 'B' || header[1] != 'M' || infoSize < InfoHeaderSize || planes != 1
        || bitsPerPixel != 24 || compression != 0 || width <= 0 || height == 0
        || height == INT32_MIN)
        return {};

    const qint64 rows = std::abs(qint64(height));
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    if (pixelOffset < FileHeaderSize + infoSize)
        return {};
    // Qt's reader would show what there is of a cut-off file; it is damaged, and refused.
    if (pixelOffset + stride * rows > fileSize)
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "the file is shorter than its pixels");

    QImage picture(width, int(rows), QImage::Format_BGR888);
    if (picture.isNull())
        throw ToolkitError(ToolkitErrorNumber::InvalidPicture, "no memory for the picture");
    if (picture.bytesPerLine() != stride || (ReadsThroughHandle && file.handle() < 0))
        return {};
    readRows(file, picture, pixelOffset, stride, height > 0);
    return picture;
}

} // namespace
