#include "files/PlainBitmap.h"

#include "platform/ToolkitError.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include <sys/uio.h>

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
    if (picture.bytesPerLine() != stride || file.handle() < 0)
        return {};
    // The kernel copies each row to its place, the rows of a bottom-up bitmap in reverse.
    std::vector<iovec> destinations;
    for (qint64 first = 0; first < rows;) {
        const qint64 count = std::min<qint64>(rows - first, IOV_MAX);
        destinations.resize(size_t(count));
        for (qint64 i = 0; i < count; ++i) {
            const qint64 row = first + i;
            destinations[size_t(i)] = {picture.scanLine(int(height > 0 ? rows - 1 - row : row)),
                                       size_t(stride)};
        }
        const qint64 expected = count * stride;
        const off_t offset = off_t(pixelOffset + first * stride);
        if (::preadv(file.handle(), destinations.data(), int(count), offset) != expected)
            throw ToolkitError(ToolkitErrorNumber::FileAccess, "cannot read the picture");
        first += count;
    }
    return picture;
}

} // namespace
