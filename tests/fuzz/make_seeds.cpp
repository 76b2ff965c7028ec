// Writes the fuzz targets' seed corpus: small bitmaps of every kind and the other picture
// formats, selector texts, and outlines. Usage: fuzz_seeds CORPUS_FOLDER.
#include "files/CollisionFile.h"
#include "support/Bitmaps.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray encoded(const char *format)
{
    QImage image(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, y, qRgba(x * 28, y * 36, 128, 255 - x * 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir corpus(QString::fromLocal8Bit(argc > 1 ? argv[1] : "."));

    const QString pictures = corpus.filePath(QStringLiteral("picture"));
    QDir().mkpath(pictures);
    const struct {
        const char *name;
        BitmapKind kind;
    } kinds[] = {{"mono1", BitmapKind::Mono1},       {"palette4", BitmapKind::Palette4},
                 {"palette8", BitmapKind::Palette8}, {"rle4", BitmapKind::Rle4},
                 {"rle8", BitmapKind::Rle8},         {"rgb555", BitmapKind::Rgb555},
                 {"rgb565", BitmapKind::Rgb565},     {"rgb24", BitmapKind::Rgb24},
                 {"rgb24-top-down", BitmapKind::Rgb24TopDown}, {"rgb32", BitmapKind::Rgb32},
                 {"argb32-v4", BitmapKind::Argb32V4}, {"argb32-v5", BitmapKind::Argb32V5},
                 {"os2-rgb24", BitmapKind::Os2Rgb24}};
    for (const auto &k : kinds)
        write(pictures + "/" + k.name + ".bmp", bitmapFile(k.kind, {7, 5}));
    write(pictures + "/claims-huge.bmp", bitmapHeaderClaiming({60000, 60000}, 24, 0));
    write(pictures + "/rle-bomb.bmp", bitmapHeaderClaiming({30000, 30000}, 8, 1));
    write(pictures + "/cut.bmp", bitmapFile(BitmapKind::Rgb24, {7, 5}).left(70));
    write(pictures + "/small.png", encoded("png"));
    write(pictures + "/small.jpg", encoded("jpeg"));
    write(pictures + "/two.gif", QByteArray::fromHex("4749463839610200010080000"
                                                     "0ff000000ff002c00000000020001000002024"
                                                     "40a003b"));

    const QString texts = corpus.filePath(QStringLiteral("lenient_number"));
    QDir().mkpath(texts);
    int n = 0;
    for (const char *text : {"2", "2.9", "-0.5", "04", "abc", "12abc", "  12", ".5", "-.5", "1e3",
                             "0x10", "1 2", "99999999999", "-32768", "123456789012345678901234",
                             "\xd9\xa3", "\xef\xbc\x91", ""})
        write(texts + QStringLiteral("/text-%1").arg(n++), QByteArray(text));

    const QString outlines = corpus.filePath(QStringLiteral("collision_file"));
    QDir().mkpath(outlines);
    write(outlines + "/one-vertex", QByteArray::fromHex("0000" "0c002200"));
    write(outlines + "/two-vertices", QByteArray::fromHex("0100" "78002d00" "07002c01"));
    write(outlines + "/extremes-to-file", QByteArray::fromHex("8300" "0080ff7f" "00000100" "fdff0a00"));
    write(outlines + "/all-vertices", QByteArray::fromHex("ffff" "01800ff0" "7f7f8080"));

    // Collision files as the program writes them, and a few near misses.
    const QString files = corpus.filePath(QStringLiteral("collision_reader"));
    QDir().mkpath(files);
    const std::vector<Vertex> two{{120, 45}, {7, 300}};
    const std::vector<Vertex> extremes{{-32768, 32767}, {0, 0}, {-1, 9}, {32767, -32768}};
    write(files + "/example", collisionFileText(two, 1));
    write(files + "/extremes", collisionFileText(extremes, 3));
    write(files + "/one-vertex", collisionFileText({{12, 34}}, 0));
    write(files + "/too-short", collisionFileText(extremes, 3).chopped(5));
    write(files + "/lf-only", QByteArray(" 0 \n 12 \n 34 \n"));
    write(files + "/leading-zero", QByteArray(" 0 \r\n 012 \r\n 34 \r\n"));
    return 0;
}
