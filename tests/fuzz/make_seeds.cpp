// SPDX-License-Identifier: MIT
// Writes the fuzz targets' seed corpus: small bitmaps of every kind, each also cut to every
// length, damaged pictures of every format, files claiming more than the budget, the other
// picture formats, selector texts, and outlines. Usage: fuzz_seeds CORPUS_FOLDER.
#include "files/CollisionFile.h"
#include "support/Bitmaps.h"
#include "support/DamagedPictures.h"
#include "support/GifFiles.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace {

// Replaces an existing file, so seeds in one folder need different names, and the folder must
// already exist. A short write counts as a failure, and qFatal ends the program.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray encoded(const char *format)
{
    QImage image(9, 7, QImage::Format_ARGB32);
    // The factors keep each channel within a byte: red reaches 8 * 28 = 224, green 6 * 36 = 216,
    // and alpha falls to 255 - 80 = 175, so the picture is partly transparent.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, y, qRgba(x * 28, y * 36, 128, 255 - x * 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A case's name as a file name: "RLE8, a run leaves the row" is rle8-a-run-leaves-the-row.
QString fileName(const char *name)
{
    QString out;
    for (QChar c : QString::fromLatin1(name).toLower())
        out += c.isLetterOrNumber() ? c : QChar('-');
    // One pass is not enough for longer runs: three hyphens become two, and the next pass makes
    // them one.
    while (out.contains(QLatin1String("--")))
        out.replace(QLatin1String("--"), QLatin1String("-"));
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform when the application object is built, so this comes first; the tool
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir corpus(QString::fromLocal8Bit(argc > 1 ? argv[1] : "."));

    // Each fuzz target has its own folder, named after it without the fuzz_ prefix.
    const QString pictures = corpus.filePath(QStringLiteral("picture"));
    QDir().mkpath(pictures);
    for (BitmapKind kind : AllBitmapKinds) {
        write(pictures + "/" + bitmapKindName(kind) + ".bmp", bitmapFile(kind, {7, 5}));
        // Every length it can be cut to, of a small one.
        const QByteArray small = bitmapFile(kind, {2, 2}, true);
        // Starts with an empty file and stops one byte short of the whole one. Cut 7 is written as
        // 007, so that names sort by length.
        for (qsizetype cut = 0; cut < small.size(); ++cut)
            write(pictures + QStringLiteral("/cut-%1-%2.bmp").arg(bitmapKindName(kind)).arg(cut, 3, 10, QChar('0')),
                  small.left(cut));
    }
    for (const auto &files : {damagedBitmaps(), damagedPngsGifsAndJpegs(), picturesBeyondTheBudget()})
        for (const NamedFile &file : files)
            write(pictures + "/" + fileName(file.name), file.bytes);
    // The sides alone claim 3.6 billion pixels here and 900 million in the next file, for a loader
    // that checks its budget from the header.
    write(pictures + "/claims-huge.bmp", bitmapHeaderClaiming({60000, 60000}, 24, 0));
    write(pictures + "/rle-bomb.bmp", bitmapHeaderClaiming({30000, 30000}, 8, 1));
    write(pictures + "/small.png", encoded("png"));
    write(pictures + "/small.jpg", encoded("jpeg"));
    write(pictures + "/small-progressive.jpg", encodedPicture(noisePicture({9, 7}), "jpeg", true));
    write(pictures + "/noise.gif", gifFile(noisePicture({5, 4}).convertToFormat(QImage::Format_Indexed8)));
    write(pictures + "/two.gif", QByteArray::fromHex("4749463839610200010080000"
                                                     "0ff000000ff002c00000000020001000002024"
                                                     "40a003b"));

    const QString texts = corpus.filePath(QStringLiteral("lenient_number"));
    QDir().mkpath(texts);
    int n = 0;
    // Beyond plain numbers, -0.5 tells rounding down from cutting off the fraction, and the
    // 24-digit text exceeds 64 bits.
    for (const char *text : {"2", "2.9", "-0.5", "04", "abc", "12abc", "  12", ".5", "-.5", "1e3",
                             "0x10", "1 2", "99999999999", "-32768", "123456789012345678901234",
                             "\xd9\xa3", "\xef\xbc\x91", ""})
        write(texts + QStringLiteral("/text-%1").arg(n++), QByteArray(text));

    const QString outlines = corpus.filePath(QStringLiteral("collision_file"));
    QDir().mkpath(outlines);
    // fuzz_collision_file takes the last index from the first two bytes, low byte first, and
    // repeats the rest as coordinates. 8300 gives 131, so three vertices' bytes fill 132 vertices,
    // and its 0x80 bit also asks for the save to a file. ffff is masked to 32767, the largest
    // index.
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
    // The last line is -32768, a blank, CR and LF; without its last five bytes the text ends in
    // -327.
    write(files + "/too-short", collisionFileText(extremes, 3).chopped(5));
    // The values are in order but the lines lack their CR; the next file has its CRs and breaks
    // the form with the zero before 12.
    write(files + "/lf-only", QByteArray(" 0 \n 12 \n 34 \n"));
    write(files + "/leading-zero", QByteArray(" 0 \r\n 012 \r\n 34 \r\n"));
    return 0;
}
