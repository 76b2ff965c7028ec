// SPDX-License-Identifier: MIT
#include "files/QtPictureReader.h"

#include "files/GifCodesCheck.h"
#include "files/GifHeader.h"
#include "files/JpegHeader.h"
#include "files/LoadStop.h"
#include "files/PictureBudget.h"
#include "files/PictureDevice.h"
#include "platform/PictureMemory.h"
#include "platform/RegularFile.h"
#include "platform/ToolkitError.h"

#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

[[noreturn]] void refuse(const char *why)
{
    throw ToolkitError(ToolkitErrorNumber::InvalidPicture, why);
}

int bitsPerPixel(QImage::Format format)
{
    return format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
}

QImage::Format canvasFormat(const QImage &picture)
{
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// Rows of a narrow picture that lie at the start of the 32-bit picture's rows become 32-bit
// pixels in place, a band at a time through Qt's own conversion.
void widenInPlace(const QImage &narrow, QImage &picture)
{
    const QImage::Format target = canvasFormat(narrow);
    const int bandRows = std::max(1, int((qint64(1) << 20) / picture.bytesPerLine()));
    for (int top = 0; top < picture.height(); top += bandRows) {
        const int rows = std::min(bandRows, picture.height() - top);
        QImage band(narrow.constScanLine(top), narrow.width(), rows, narrow.bytesPerLine(), narrow.format());
        band.setColorTable(narrow.colorTable());
        const QImage wide = band.convertToFormat(target);
        for (int y = 0; y < rows; ++y)
            std::memcpy(picture.scanLine(top + y), wide.constScanLine(y), size_t(wide.bytesPerLine()));
    }
    picture.reinterpretAsFormat(target);
}

// The JPEG decoder does not fail on data that is missing or damaged: it makes up the pixels and
// says so only in a warning, which Qt logs. While it decodes, its warnings are let through
// whatever the logging rules say, and caught here instead of shown.
class JpegDamage
{
public:
    JpegDamage()
    {
        seen_ = false;
        previousHandler_ = qInstallMessageHandler(&JpegDamage::handle);
        previousFilter_ = QLoggingCategory::installFilter(&JpegDamage::filter);
    }
    ~JpegDamage()
    {
        QLoggingCategory::installFilter(previousFilter_);
        qInstallMessageHandler(previousHandler_);
    }
    JpegDamage(const JpegDamage &) = delete;
    JpegDamage &operator=(const JpegDamage &) = delete;

    bool seen() const { return seen_; }

private:
    static bool isJpeg(const char *category) { return qstrcmp(category, "qt.gui.imageio.jpeg") == 0; }

    static void filter(QLoggingCategory *category)
    {
        if (previousFilter_)
            previousFilter_(category);
        if (isJpeg(category->categoryName()))
            category->setEnabled(QtWarningMsg, true);
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (!isJpeg(context.category)) {
            if (previousHandler_)
                previousHandler_(type, context, text);
            return;
        }
        // Stray bytes between segments, or a damaged colour profile, leave every pixel whole.
        if (text.contains(QLatin1String("Premature end"))
            || (text.contains(QLatin1String("Corrupt JPEG data"))
                && !text.contains(QLatin1String("extraneous bytes")) && !text.contains(QLatin1String("ICC"))))
            seen_ = true;
    }

    static inline bool seen_ = false;
    static inline QtMessageHandler previousHandler_ = nullptr;
    static inline QLoggingCategory::CategoryFilter previousFilter_ = nullptr;
};

QImage decode(QImageReader &reader, QSize size)
{
    const QImage::Format decoded = reader.imageFormat();
    const int bits = bitsPerPixel(decoded);
    // Qt's decoders fill a picture they are given when its size and format are theirs.
    QImage picture;
    if (bits <= 32 && decoded != QImage::Format_Invalid) {
        picture = newPicture(size, bits < 32 ? QImage::Format_RGB32 : decoded);
        if (picture.isNull())
            refuse("no memory for the picture");
    }
    if (bits < 32) {
        QImage narrow(picture.bits(), size.width(), size.height(), picture.bytesPerLine(), decoded);
        if (!reader.read(&narrow))
            refuse("cannot decode");
        if (narrow.constBits() == picture.constBits()) {
            widenInPlace(narrow, picture);
            return picture;
        }
        picture = std::move(narrow);
    } else if (!reader.read(&picture)) {
        refuse("cannot decode");
    }
    // The GIF decoder keeps the picture it gave for the next frame: without it gone, the
    // conversion would copy the picture rather than turn it in place.
    reader.setDevice(nullptr);
    picture.convertTo(canvasFormat(picture));
    return picture;
}

// The decode once the file's own header has said what the picture needs.
QImage readDecoded(QFile &file, const QByteArray &format, LoadNeeds needs, const std::stop_token &stop)
{
    seekInFile(file, 0);

    PictureDevice device(file, stop);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    // Qt's JPEG decoder gives an undefined format for a header it could not read: it is asked
    // only once the header has given a size.
    const QSize headerSize = reader.size();
    device.throwIfAReadFailed();
    if (!headerSize.isValid())
        refuse("cannot read the header");
    if (format == "png")
        needs.size = headerSize;
    // Decoded wider than the canvas's 4 bytes a pixel, it is narrowed afterwards in place.
    const int decodedBytes = bitsPerPixel(reader.imageFormat()) / 8;
    needs.besides += qint64(std::max(0, decodedBytes - 4)) * needs.size.width() * needs.size.height();
    requireWithinBudget(needs.size, needs.besides);

    std::optional<JpegDamage> damage;
    if (format == "jpeg")
        damage.emplace();
    QImage picture;
    try {
        picture = decode(reader, needs.size);
    } catch (const ToolkitError &) {
        stopIfAsked(stop);
        device.throwIfAReadFailed();
        throw;
    }
    // A decoder that took the failed read for the file's end may have made up what it lacked.
    device.throwIfAReadFailed();
    if (damage && damage->seen())
        refuse("the picture's data is damaged or ends early");
    if (picture.size() != needs.size)
        refuse("the picture is not the size its header gives");
    return picture;
}

} // namespace

QImage readWithQt(QFile &file, const QByteArray &format, const std::stop_token &stop)
{
    if (format == "jpeg")
        return readDecoded(file, format, readJpegHeader(file), stop);
    if (format != "gif")
        return readDecoded(file, format, {}, stop);
    // Walking a GIF's codes costs a fifth of its decode: beside it, not before it.
    const GifHeader header = readGifFrame(file);
    GifCodesCheck codes(file, header.codes, stop);
    QImage picture;
    try {
        picture = readDecoded(file, format, header.needs, codes.decoderStop());
    } catch (...) {
        codes.finish();
        throw;
    }
    codes.finish();
    return picture;
}
