// SPDX-License-Identifier: MIT
// The reader game code uses, against the program's own writer and against malformed files,
// from memory and from paths.
#include "files/CollisionFile.h"
#include "support/TestFiles.h"

#include <quorvane/collision_reader.hpp>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <random>

namespace {

// The bytes in a heap block of exactly their size, so that a sanitizer build catches any read
// past the end.
quorvane::CollisionResult readExactly(const QByteArray &bytes)
{
    // An empty file still gets a valid pointer, to a block of no bytes. The block is freed on
    // return, before the caller looks at the result.
    const std::unique_ptr<char[]> block(new char[size_t(bytes.size())]);
    std::memcpy(block.get(), bytes.constData(), size_t(bytes.size()));
    return quorvane::parse_collision(block.get(), size_t(bytes.size()));
}

std::vector<Vertex> randomOutline(std::mt19937 &random, int count)
{
    std::vector<Vertex> vertices = std::vector<Vertex>(size_t(count));
    std::uniform_int_distribution<int> coordinate(-32768, 32767);
    for (Vertex &v : vertices)
        v = {int16_t(coordinate(random)), int16_t(coordinate(random))};
    return vertices;
}

void compareVertices(const std::vector<quorvane::Vertex> &read, const std::vector<Vertex> &written)
{
    // The macro returns on a mismatch, so the loop below does not run past the shorter list.
    QCOMPARE(read.size(), written.size());
    for (size_t k = 0; k < written.size(); ++k)
        if (read[k].x != written[k].X || read[k].y != written[k].Y)
            QFAIL(qPrintable(QStringLiteral("vertex %1 read as (%2, %3), written as (%4, %5)")
                                 .arg(k).arg(read[k].x).arg(read[k].y).arg(written[k].X).arg(written[k].Y)));
}

} // namespace

class CollisionReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryFileTheProgramWrites_data()
    {
        QTest::addColumn<std::vector<Vertex>>("vertices");
        QTest::newRow("one vertex") << std::vector<Vertex>{{12, 34}};
        QTest::newRow("the two-vertex example") << std::vector<Vertex>{{120, 45}, {7, 300}};
        QTest::newRow("unset vertices") << std::vector<Vertex>{{5, 0}, {0, 0}, {0, 5}, {0, 0}};
        QTest::newRow("extremes") << std::vector<Vertex>{{-32768, 32767}, {32767, -32768}, {-1, 1}, {9, -10}};
        // Every 16-bit value once, in every line length, and the largest outline.
        std::vector<Vertex> all(32768);
        // X runs from -32768 up to -1 while Y runs from 32767 down to 0, so together they take
        // each value once, and the numbers go from one digit to five with and without a minus
        // sign.
        for (int k = 0; k < 32768; ++k)
            all[size_t(k)] = {int16_t(-32768 + k), int16_t(32767 - k)};
        QTest::newRow("32768 vertices, every value") << all;
        std::mt19937 random(15);
        for (int count : {3, 100, 4097, 20000})
            QTest::addRow("random, %d vertices", count) << randomOutline(random, count);
    }
    void readsEveryFileTheProgramWrites()
    {
        QFETCH(std::vector<Vertex>, vertices);
        // The format stores the highest index, not the count: one vertex gives 0, and 32768 give
        // 32767, which just fits an int16_t.
        const int16_t lastVertex = int16_t(vertices.size() - 1);
        const QByteArray bytes = collisionFileText(vertices, lastVertex);
        const quorvane::CollisionResult fromBytes = readExactly(bytes);
        // error holds nothing after a good read, and the message may be evaluated even then, so it
        // is tested before it is used.
        QVERIFY2(fromBytes.ok(), fromBytes.error ? fromBytes.error->what().c_str() : "");
        QCOMPARE(fromBytes.last_vertex(), int(lastVertex));
        compareVertices(fromBytes.vertices, vertices);

        // Saved by the program and read from the path, in pieces smaller than the file.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("outline.txt"));
        saveCollisionFile(path, vertices, lastVertex);
        const quorvane::CollisionResult fromPath = quorvane::read_collision_file(QFile::encodeName(path).toStdString());
        QVERIFY2(fromPath.ok(), fromPath.error ? fromPath.error->what().c_str() : "");
        compareVertices(fromPath.vertices, vertices);
    }

    void refusesMalformedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        const QByteArray ok = " 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n";
        QTest::newRow("empty") << QByteArray() << 1 << 1 << "the file is empty";
        QTest::newRow("too few lines") << ok.left(18) << 4 << 1
                                       << "the file ends after line 3, but an outline whose highest index is 1 has 5 lines";
        QTest::newRow("only the first line") << QByteArray(" 0 \r\n") << 2 << 1 << "the file ends after line 1";
        QTest::newRow("a line too many") << ok + " 1 \r\n" << 6 << 1 << "unexpected data after the last line";
        QTest::newRow("vertex 0 repeated at the end") << ok + " 120 \r\n 45 \r\n" << 6 << 1 << "unexpected data";
        QTest::newRow("trailing byte") << ok + "x" << 6 << 1 << "unexpected data";
        QTest::newRow("blank line") << QByteArray(" 0 \r\n\r\n 5 \r\n 6 \r\n") << 2 << 1
                                    << "expected a blank or '-' at the start of the line, found CR";
        QTest::newRow("no sign position") << QByteArray("1 \r\n") << 1 << 1 << "found '1'";
        QTest::newRow("plus sign") << QByteArray(" 0 \r\n+5 \r\n 6 \r\n") << 2 << 1 << "found '+'";
        QTest::newRow("two blanks before") << QByteArray(" 0 \r\n  5 \r\n 6 \r\n") << 2 << 2
                                           << "expected a decimal digit after the sign, found a blank";
        QTest::newRow("tab for the sign") << QByteArray("\t0 \r\n") << 1 << 1 << "found a tab";
        QTest::newRow("leading zero") << QByteArray(" 0 \r\n 05 \r\n 6 \r\n") << 2 << 2 << "the number has a leading zero";
        // Minus zero and values out of range are reported at column 1, where the number's sign
        // stands, while a leading zero points at the digit itself, in column 2.
        QTest::newRow("negative zero") << QByteArray(" 0 \r\n-0 \r\n 6 \r\n") << 2 << 1 << "zero is written without a minus sign";
        QTest::newRow("32768") << QByteArray(" 0 \r\n 32768 \r\n 6 \r\n") << 2 << 1
                               << "the value 32768 is outside the signed 16-bit range -32768 to 32767";
        QTest::newRow("-32769") << QByteArray(" 0 \r\n 1 \r\n-32769 \r\n") << 3 << 1 << "the value -32769 is outside";
        QTest::newRow("many digits") << QByteArray(" 0 \r\n 123456789 \r\n 6 \r\n") << 2 << 1 << "the value 123456... is outside";
        QTest::newRow("negative highest index") << QByteArray("-1 \r\n") << 1 << 1
                                                << "the highest vertex index must be 0 to 32767, not -1";
        QTest::newRow("highest index 32768") << QByteArray(" 32768 \r\n") << 1 << 1 << "must be 0 to 32767, not 32768";
        QTest::newRow("no trailing blank") << QByteArray(" 0 \r\n 5\r\n 6 \r\n") << 2 << 3 << "expected a blank after the digits, found CR";
        QTest::newRow("two trailing blanks") << QByteArray(" 0 \r\n 5  \r\n 6 \r\n") << 2 << 4
                                             << "expected CR LF after the blank, found a blank";
        // Blank, digit and blank fill columns 1 to 3, so CR belongs in column 4 and LF in column
        // 5; this row has LF in the place of CR, and the next lacks the LF.
        QTest::newRow("LF alone") << QByteArray(" 0 \n 5 \n 6 \n") << 1 << 4 << "expected CR LF at the end of the line, found LF alone";
        QTest::newRow("CR alone") << QByteArray(" 0 \r 5 \r 6 \r") << 1 << 5 << "expected LF after CR, found a blank";
        // For a line cut short the column is one past the last byte: four bytes are left here, so
        // 5.
        QTest::newRow("cut after CR") << QByteArray(" 0 \r\n 5 \r\n 6 \r") << 3 << 5 << "the file ends in the middle of the line";
        QTest::newRow("cut after digits") << QByteArray(" 0 \r\n 5 \r\n 6") << 3 << 3 << "the file ends in the middle of the line";
        QTest::newRow("cut after the sign") << QByteArray(" 0 \r\n 5 \r\n-") << 3 << 2 << "the file ends in the middle";
        QTest::newRow("decimal point") << QByteArray(" 0 \r\n 5.0 \r\n 6 \r\n") << 2 << 3 << "expected a blank after the digits, found '.'";
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf 0 \r\n 5 \r\n 6 \r\n") << 1 << 1 << "found byte 0xEF";
        // The length is given because the constructor would otherwise stop at the NUL: 5 + 6 + 5 =
        // 16 bytes.
        QTest::newRow("NUL") << QByteArray(" 0 \r\n 5\0 \r\n 6 \r\n", 16) << 2 << 3 << "found byte 0x00";
        QTest::newRow("Arabic-Indic digit") << QByteArray(" 0 \r\n \xd9\xa3 \r\n 6 \r\n") << 2 << 2 << "found byte 0xD9";
        // The literal is split so that \0 and the digit 0 after it are not read as one octal
        // escape. Each character takes two bytes, low byte first, so the fault is the zero byte in
        // column 2.
        QTest::newRow("UTF-16") << QByteArray(" \0" "0\0 \0\r\0\n\0", 10) << 1 << 2 << "found byte 0x00";
    }
    void refusesMalformedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, message);
        const quorvane::CollisionResult fromBytes = readExactly(bytes);
        QVERIFY(!fromBytes.ok());
        // A refused file leaves no vertices behind, so a caller cannot take the part before the
        // fault for an outline.
        QVERIFY(fromBytes.vertices.empty());
        QVERIFY2(QString::fromStdString(fromBytes.error->message).contains(message), fromBytes.error->message.c_str());
        QCOMPARE(int(fromBytes.error->line), line);
        QCOMPARE(int(fromBytes.error->column), column);

        // A path gives the same answer.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("outline.txt"));
        writeFile(path, bytes);
        const quorvane::CollisionResult fromPath = quorvane::read_collision_file(QFile::encodeName(path).toStdString());
        QVERIFY(!fromPath.ok());
        // The whole text must match, which also means that a fault in the contents is worded
        // without the path.
        QCOMPARE(fromPath.error->what(), fromBytes.error->what());
    }

    // A game that sizes its buffer by the constant holds the largest file the program writes,
    // and the format's page gives that size as the writer makes it.
    void sizeLimitIsTheWritersLargestFile()
    {
        const std::vector<Vertex> largest(quorvane::max_vertices, Vertex{-32768, -32768});
        const QByteArray bytes = collisionFileText(largest, int16_t(quorvane::max_vertices - 1));
        // A line at its longest is 9 bytes: -32768, a blank, CR and LF. The first line, with 32767
        // behind a blank sign, is as long, so 1 + 2 * 32768 lines make 65537 * 9 = 589833 bytes.
        QCOMPARE(size_t(bytes.size()), quorvane::max_file_bytes);
        QVERIFY(readExactly(bytes).ok());

        QFile page(QString::fromUtf8(QUORVANE_SOURCE_DIR "/docs/collision-format.md"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        const QRegularExpressionMatch stated =
            QRegularExpression(QStringLiteral("The largest file, 32768 vertices at -32768, is ([0-9,]+) bytes")).match(text);
        QVERIFY(stated.hasMatch());
        // QLocale puts commas between the thousands, as the page does: 589,833. A change to the
        // largest size has to change the page too, or this fails.
        QCOMPARE(stated.captured(1), QLocale(QLocale::English).toString(qlonglong(bytes.size())));
    }

    // Files read in pieces: a fault on either side of a piece's edge is found where it is.
    void faultsAcrossPiecesOfAFile_data()
    {
        QTest::addColumn<int>("at");
        for (int at : {65530, 65535, 65536, 65537, 65540, 131072, 400000})
            QTest::addRow("byte %d", at) << at;
    }
    void faultsAcrossPiecesOfAFile()
    {
        QFETCH(int, at);
        std::mt19937 random(at);
        // Random lines are about 8.7 bytes long on average, which makes over half a million bytes,
        // so the greatest offset, 400000, lies within the file.
        QByteArray bytes = collisionFileText(randomOutline(random, 32768), 32767);
        // x is allowed nowhere in the format, so the reader must stop in this line, whatever byte
        // it replaces.
        bytes[at] = 'x';
        const quorvane::CollisionResult fromBytes = readExactly(bytes);
        QVERIFY(!fromBytes.ok());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("outline.txt"));
        writeFile(path, bytes);
        const quorvane::CollisionResult fromPath = quorvane::read_collision_file(QFile::encodeName(path).toStdString());
        QVERIFY(!fromPath.ok());
        QCOMPARE(fromPath.error->what(), fromBytes.error->what());
        // Counts the line feeds before the changed byte: if that byte was the LF itself, the fault
        // still belongs to the line it ended.
        const int line = int(bytes.left(at).count('\n')) + 1;
        QCOMPARE(int(fromPath.error->line), line);
    }

    // Every name the system can give a file: bytes that are no UTF-8 on POSIX systems, and on
    // Windows letters of no one code page.
    void readsAnyFileName()
    {
        QTemporaryDir folder;
#ifdef Q_OS_WIN
        const std::filesystem::path name = folder.filePath(QStringLiteral("caf\u00e9 \u4e2d \u0416.txt")).toStdWString();
#else
        // Put together from bytes, not with filePath(), because a QString could not carry them:
        // 0xe9 before a blank and 0xff are not UTF-8.
        const std::filesystem::path name = QFile::encodeName(folder.path()).toStdString() + "/caf\xe9 \xff.txt";
#endif
        // QTemporaryDir removes what it finds by Qt's names, which cannot spell bytes that are no
        // UTF-8: the file goes by its own name.
        const auto removeFile = qScopeGuard([&name] {
            // The guard is declared after folder and so runs first, while the directory is still
            // there. The error_code form keeps remove() from throwing out of a destructor.
            std::error_code ignored;
            std::filesystem::remove(name, ignored);
        });
        const QByteArray bytes = collisionFileText({{3, 4}, {5, 6}}, 1);
        {
            // The block ends before the file is read, and fclose then writes out what is still
            // buffered. If opening failed the pointer is null and fclose is not called.
            std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(
#ifdef Q_OS_WIN
                _wfopen(name.c_str(), L"wb"),
#else
                std::fopen(name.c_str(), "wb"),
#endif
                &std::fclose);
            QVERIFY(file);
            QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file.get()), size_t(bytes.size()));
        }
        const quorvane::CollisionResult result = quorvane::read_collision_file(name);
        QVERIFY2(result.ok(), result.error ? result.error->what().c_str() : "");
        QCOMPARE(result.vertices, (std::vector<quorvane::Vertex>{{3, 4}, {5, 6}}));

        // And the message names it as it was given.
        std::filesystem::path other = name;
        // += lengthens the file name itself, where /= would add a part below it. No such file was
        // made, so opening it fails.
        other += "_";
        const quorvane::CollisionResult missing = quorvane::read_collision_file(other);
        QVERIFY(!missing.ok());
#ifndef Q_OS_WIN
        QCOMPARE(missing.error->message, "cannot open " + other.native() + ": No such file or directory");
#endif
    }

    void pathsThatAreNoCollisionFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.txt" << 0 << "cannot open %1/missing.txt: No such file or directory";
#ifdef Q_OS_WIN
        // Windows' C library refuses to open a folder at all.
        QTest::newRow("a folder") << "." << 0 << "cannot open %1/.: Permission denied";
#else
        QTest::newRow("a folder") << "." << 0 << "cannot read %1/.: Is a directory";
#endif
        QTest::newRow("empty device") << "/dev/null" << 1 << "the file is empty";
        // This file has no end, so the reader must give up at a bad byte, not load everything
        // first.
        QTest::newRow("endless device") << "/dev/zero" << 1 << "found byte 0x00";
        // A valid outline followed by far more than any collision file holds.
        QTest::newRow("huge") << "huge.txt" << 6 << "unexpected data after the last line";
    }
    void pathsThatAreNoCollisionFile()
    {
        QFETCH(QString, path);
        QFETCH(int, line);
        QFETCH(QString, message);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("huge.txt")),
                  " 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n" + QByteArray(8 << 20, '7'));
        const QString full = path.startsWith(QLatin1Char('/')) ? path : folder.filePath(path);
        const quorvane::CollisionResult result = quorvane::read_collision_file(QFile::encodeName(full).toStdString());
        QVERIFY(!result.ok());
        QCOMPARE(int(result.error->line), line);
        // arg() warns when the text has no %1, so it is called just for the rows that have one.
        QVERIFY2(QString::fromStdString(result.error->message).contains(message.contains(QLatin1String("%1")) ? message.arg(folder.path()) : message),
                 result.error->message.c_str());
    }
};

QTEST_GUILESS_MAIN(CollisionReaderTest)
#include "test_collision_reader.moc"
