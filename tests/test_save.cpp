#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/ToolkitError.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"
#include "support/TinyFilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace PolygonColVar;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Reads a collision file as game code would, checking every line's form on the way.
std::vector<int> readCollisionFile(const QByteArray &bytes)
{
    static const QRegularExpression line(QStringLiteral("^([ -])(0|[1-9][0-9]*) \r$"));
    std::vector<int> values;
    const QList<QByteArray> lines = bytes.split('\n');
    if (!bytes.endsWith("\r\n"))
        return {};
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto match = line.match(QString::fromLatin1(lines[i]));
        if (!match.hasMatch())
            return {};
        const int magnitude = match.captured(2).toInt();
        values.push_back(match.captured(1) == u"-" ? -magnitude : magnitude);
    }
    return values;
}

void setOutline(const std::vector<Vertex> &vertices)
{
    Vertices = vertices;
    LastVertex = int16_t(vertices.size() - 1);
}

SeenMessage saveAs(RunningProgram &program, const QString &path, bool *dialogShown = nullptr)
{
    return clickAnsweringFileDialog(program.tools().cmdSave, path, dialogShown);
}

} // namespace

class SaveTest : public QObject
{
    Q_OBJECT

private slots:
    void writesTheLineFormToTheByte_data()
    {
        QTest::addColumn<std::vector<Vertex>>("vertices");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two vertices, 30 bytes")
            << std::vector<Vertex>{{120, 45}, {7, 300}}
            << QByteArray(" 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n");
        QTest::newRow("one vertex") << std::vector<Vertex>{{12, 34}}
                                    << QByteArray(" 0 \r\n 12 \r\n 34 \r\n");
        QTest::newRow("negative and extreme values")
            << std::vector<Vertex>{{-3, 0}, {-32768, 32767}}
            << QByteArray(" 1 \r\n-3 \r\n 0 \r\n-32768 \r\n 32767 \r\n");
        QTest::newRow("unset last vertex written as 0 and 0")
            << std::vector<Vertex>{{5, 6}, {7, 8}, {9, 10}, {0, 0}}
            << QByteArray(" 3 \r\n 5 \r\n 6 \r\n 7 \r\n 8 \r\n 9 \r\n 10 \r\n 0 \r\n 0 \r\n");
    }
    void writesTheLineFormToTheByte()
    {
        QFETCH(std::vector<Vertex>, vertices);
        QFETCH(QByteArray, bytes);
        QCOMPARE(collisionFileText(vertices, int16_t(vertices.size() - 1)), bytes);
    }

    void savesTheDrawnOutlineThroughTheDialog()
    {
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({120, 45});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({7, 150});
        Vertices[1].Y = 300; // beyond this small canvas
        const std::vector<Vertex> before = Vertices;

        QFileDialog *seenDialog = nullptr;
        QStringList filters;
        QString suffix;
        bool confirmsOverwrite = false;
        ModalAnswer answer(QFileDialog::staticMetaObject, [&](QWidget *modal) {
            seenDialog = static_cast<QFileDialog *>(modal);
            filters = seenDialog->nameFilters();
            suffix = seenDialog->defaultSuffix();
            confirmsOverwrite = !seenDialog->testOption(QFileDialog::DontConfirmOverwrite);
            typeFileName(seenDialog, dir.filePath(QStringLiteral("outline")));
            static_cast<QDialog *>(seenDialog)->accept();
        });
        SeenMessage seen;
        ModalAnswer message = closeNextMessage(seen);
        QTest::mouseClick(program.tools().cmdSave, Qt::LeftButton);

        QVERIFY(answer.answered());
        QCOMPARE(filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
        QCOMPARE(suffix, QStringLiteral("txt"));
        QVERIFY(confirmsOverwrite);
        QVERIFY(!seen.seen); // success is silent
        const QByteArray bytes = readAll(dir.filePath(QStringLiteral("outline.txt")));
        QCOMPARE(bytes.size(), 30);
        QCOMPARE(bytes, QByteArray(" 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n"));
        QCOMPARE(program.main().CommonDialog1.FileName, dir.filePath(QStringLiteral("outline.txt")));
        QCOMPARE(Vertices.size(), before.size());
        QCOMPARE(CurrentVertex, int16_t(1));
    }

    void savesAll32768Vertices()
    {
        QTemporaryDir dir;
        RunningProgram program;
        std::vector<Vertex> vertices(32768);
        for (int k = 0; k < 32768; ++k)
            vertices[k] = {int16_t(k - 16384), int16_t(32767 - k)};
        setOutline(vertices);
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        const SeenMessage seen = saveAs(program, path);
        QVERIFY(!seen.seen);

        const std::vector<int> values = readCollisionFile(readAll(path));
        QCOMPARE(values.size(), size_t(2 * 32767 + 3));
        QCOMPARE(values[0], 32767);
        for (int k = 0; k < 32768; ++k) {
            QCOMPARE(values[1 + 2 * k], k - 16384);
            QCOMPARE(values[2 + 2 * k], 32767 - k);
        }
    }

    void refusesWhileVertexZeroIsUnset_data()
    {
        QTest::addColumn<std::vector<Vertex>>("vertices");
        QTest::newRow("right after start") << std::vector<Vertex>{{0, 0}};
        QTest::newRow("vertex 0 at the top-left pixel, others placed")
            << std::vector<Vertex>{{0, 0}, {10, 10}, {20, 5}};
    }
    void refusesWhileVertexZeroIsUnset()
    {
        QFETCH(std::vector<Vertex>, vertices);
        QTemporaryDir dir;
        RunningProgram program;
        setOutline(vertices);
        bool dialogShown = true;
        const SeenMessage seen = saveAs(program, dir.filePath(QStringLiteral("x.txt")), &dialogShown);
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("No vertices have been set. Can't save."));
        QCOMPARE(seen.title, QStringLiteral("Quorvane"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!dialogShown);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void savesWithVertexZeroOnAnEdge_data()
    {
        QTest::addColumn<Vertex>("first");
        QTest::newRow("(0, 5)") << Vertex{0, 5};
        QTest::newRow("(5, 0)") << Vertex{5, 0};
    }
    void savesWithVertexZeroOnAnEdge()
    {
        QFETCH(Vertex, first);
        QTemporaryDir dir;
        RunningProgram program;
        setOutline({first, {0, 0}});
        const QString path = dir.filePath(QStringLiteral("edge.txt"));
        QVERIFY(!saveAs(program, path).seen);
        QCOMPARE(readCollisionFile(readAll(path)), (std::vector<int>{1, first.X, first.Y, 0, 0}));
    }

    void cancelLeavesAnExistingFileAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        writeFile(path, "old contents\r\n");
        RunningProgram program;
        program.clickCanvasAt({3, 4});
        program.main().CommonDialog1.FileName = path;
        bool dialogShown = false;
        const SeenMessage seen = saveAs(program, QString(), &dialogShown);
        QVERIFY(dialogShown);
        QVERIFY(!seen.seen);
        QCOMPARE(readAll(path), QByteArray("old contents\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
    }

    void overwritingLeavesOnlyTheNewContents()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        writeFile(path, QByteArray(100000, 'x'));
        RunningProgram program;
        program.clickCanvasAt({3, 4});

        SeenMessage question;
        ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
        const SeenMessage seen = saveAs(program, path);
        QVERIFY(question.seen); // the dialog asked before replacing it
        QVERIFY(!seen.seen);
        QCOMPARE(readAll(path), QByteArray(" 0 \r\n 3 \r\n 4 \r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
    }

    void aFailedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("vertexCount");
        QTest::newRow("full disk, small file") << "full" << 1;
        QTest::newRow("full disk, large file") << "full" << 32768;
        QTest::newRow("directory refusing new files") << "read-only" << 1;
        QTest::newRow("directory refusing new files, large") << "read-only" << 32768;
    }
    void aFailedSaveKeepsTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(int, vertexCount);
        TinyFilesystem disk(256 * 1024);
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = disk.filePath(QStringLiteral("outline.txt"));
        const QByteArray old = " 0 \r\n 1 \r\n 2 \r\n";
        writeFile(path, old);
        if (failure == u"full")
            disk.fill();
        else
            QVERIFY(disk.makeReadOnly());

        RunningProgram program;
        setOutline(std::vector<Vertex>(size_t(vertexCount), Vertex{-123, 456}));
        const std::vector<Vertex> before = Vertices;
        SeenMessage question;
        ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
        const SeenMessage seen = saveAs(program, path);

        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("Error Saving File"));
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(readAll(path), old);
        QCOMPARE(disk.entries(), QStringList{"outline.txt"});
        QCOMPARE(Vertices.size(), before.size());
        QCOMPARE(Vertices.back().X, int16_t(-123));
    }

    void failsCleanlyWhereNoFileCanBe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "no/such/folder/outline.txt";
        QTest::newRow("target is a folder") << "folder";
    }
    void failsCleanlyWhereNoFileCanBe()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // Straight to the writer: the dialog itself does not accept these names.
        QVERIFY_THROWS_EXCEPTION(ToolkitError,
                                 saveCollisionFile(dir.filePath(name), {{3, 4}}, 0));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"folder"});
        QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    }

    void savesWithTheMainWindowClosed()
    {
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({8, 9});
        QVERIFY(program.main().close());
        const QString path = dir.filePath(QStringLiteral("closed.txt"));
        QVERIFY(!saveAs(program, path).seen);
        QCOMPARE(readAll(path), QByteArray(" 0 \r\n 8 \r\n 9 \r\n"));
        QVERIFY(!program.main().isVisible());
    }
};

QUORVANE_TEST_MAIN(SaveTest)
#include "test_save.moc"
