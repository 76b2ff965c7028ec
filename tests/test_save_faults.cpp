// SPDX-License-Identifier: MIT
// Saving under injected faults, one table for every system, run against that system's own
// steps: each step of a save failing in turn over an old file and for a new one, and a target
// that cannot be replaced where it is, which is then written in place. The existing file
// never loses its old bytes to a failed save, nothing is left beside it, and the user is told
// "Error Saving File". What only one system has is in test_save_posix.cpp and
// test_save_windows.cpp.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/SaveSteps.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/SaveFault.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include "support/FaultInjection.h"
#endif

using namespace PolygonColVar;

Q_DECLARE_METATYPE(SaveStep)
Q_DECLARE_METATYPE(SaveError)

namespace {

const QByteArray OldBytes = " 0 \r\n 1 \r\n 2 \r\n";

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Wide values, so that 32768 vertices make a file of about 590 KB.
std::vector<Vertex> outline(int count)
{
    std::vector<Vertex> vertices(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        vertices[k] = {int16_t(-30000 - k % 2000), int16_t(30000 + k % 2000)};
    return vertices;
}

// Saves through the program's own command, answering its dialog and its overwrite question,
// and tells what box followed.
SeenMessage saveThroughTheProgram(RunningProgram &program, const QString &path)
{
    SeenMessage question;
    ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
    return clickAnsweringFileDialog(program.tools().cmdSave, path);
}

// Whether the system's file systems may lack unnamed temporary files: each row then runs
// with them and without them.
QList<bool> unnamedTemporaryFileCases()
{
#ifdef Q_OS_UNIX
    return {true, false};
#else
    return {true};
#endif
}

void useUnnamedTemporaryFiles(bool available)
{
#ifdef Q_OS_UNIX
    setUnnamedTemporaryFiles(available);
#else
    Q_UNUSED(available);
#endif
}

} // namespace

class SaveFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void aFailingStepLeavesTheOldFile_data()
    {
        QTest::addColumn<SaveStep>("step");
        QTest::addColumn<qint64>("allowed"); // for a write; -1: all but the last byte
        QTest::addColumn<SaveError>("error");
        QTest::addColumn<int>("vertexCount");
        QTest::addColumn<bool>("unnamedTemporaryFiles");
        const SaveError io = SaveError::Io;
        for (bool unnamed : unnamedTemporaryFileCases()) {
            const char *how = unnamed ? "" : ", without unnamed temporary files";
            QTest::addRow("write fails at the first byte, small file%s", how)
                << SaveStep::Write << qint64(0) << io << 1 << unnamed;
            QTest::addRow("write cut short and then failing, large file%s", how)
                << SaveStep::Write << qint64(256 * 1024) << io << 32768 << unnamed;
            QTest::addRow("disk full at the last byte%s", how)
                << SaveStep::Write << qint64(-1) << SaveError::DiskFull << 32768 << unnamed;
            QTest::addRow("sync fails%s", how) << SaveStep::Sync << qint64(0) << io << 1 << unnamed;
            QTest::addRow("sync fails with a full disk, large file%s", how)
                << SaveStep::Sync << qint64(0) << SaveError::DiskFull << 32768 << unnamed;
            QTest::addRow("close fails with the quota exceeded%s", how)
                << SaveStep::Close << qint64(0) << SaveError::Quota << 1 << unnamed;
            QTest::addRow("close fails, large file%s", how)
                << SaveStep::Close << qint64(0) << io << 32768 << unnamed;
            QTest::addRow("taking the file's name fails%s", how)
                << SaveStep::TakeName << qint64(0) << io << 1 << unnamed;
        }
#ifdef Q_OS_UNIX
        QTest::newRow("naming the unnamed temporary file fails")
            << SaveStep::NameTemporaryFile << qint64(0) << io << 1 << true;
        QTest::newRow("naming the unnamed temporary file fails with a full disk, large file")
            << SaveStep::NameTemporaryFile << qint64(0) << SaveError::DiskFull << 32768 << true;
#else
        QTest::newRow("replace fails with the old file under the backup name")
            << SaveStep::TakeNameAfterBackup << qint64(0) << io << 32768 << true;
#endif
    }
    void aFailingStepLeavesTheOldFile()
    {
        QFETCH(SaveStep, step);
        QFETCH(qint64, allowed);
        QFETCH(SaveError, error);
        QFETCH(int, vertexCount);
        QFETCH(bool, unnamedTemporaryFiles);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, OldBytes);
        RunningProgram program;
        Outline.reset(outline(vertexCount));
        const QByteArray newBytes = collisionFileText(Outline.Vertices(), Outline.LastVertex());
        if (allowed < 0)
            allowed = newBytes.size() - 1;

        SeenMessage seen;
        {
            ScopedSaveFault fault({step, allowed, error}, dir.path());
            useUnnamedTemporaryFiles(unnamedTemporaryFiles);
            seen = saveThroughTheProgram(program, path);
            useUnnamedTemporaryFiles(true);
        }

        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(Outline.Vertices().size(), size_t(vertexCount));
        QCOMPARE(Outline.Vertices().back().X, outline(vertexCount).back().X);

        // With the fault gone, the same save succeeds.
        QVERIFY(!saveThroughTheProgram(program, path).seen);
        QCOMPARE(readFile(path), newBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    void aNewFileIsMadeWholeOrNotAtAll_data()
    {
        QTest::addColumn<SaveStep>("step");
        QTest::newRow("write fails") << SaveStep::Write;
        QTest::newRow("sync fails") << SaveStep::Sync;
        QTest::newRow("close fails") << SaveStep::Close;
        QTest::newRow("the new file cannot take its name") << SaveStep::TakeName;
    }
    void aNewFileIsMadeWholeOrNotAtAll()
    {
        QFETCH(SaveStep, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.txt"));
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        {
            ScopedSaveFault fault({step}, dir.path());
            seen = saveThroughTheProgram(program, path);
        }
        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(entries(dir.path()), QStringList());
        QVERIFY(!saveThroughTheProgram(program, path).seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 7 \r\n 8 \r\n"));
    }

    // A target that cannot be replaced where it is (a file bind-mounted into a container) is
    // written in place: the same file, the new bytes, and no copy of the old ones left once
    // the new are on the disk.
    void aTargetThatCannotBeReplacedIsWrittenInPlace_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::newRow("old file shorter than the new") << 15;
        QTest::newRow("old file longer than the new") << 100000;
    }
    void aTargetThatCannotBeReplacedIsWrittenInPlace()
    {
        QFETCH(int, oldSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        QByteArray old(oldSize, 'o');
        old.replace(0, qMin(OldBytes.size(), old.size()), OldBytes.left(oldSize));
        writeFile(path, old);
        const quint64 before = fileIdentity(path);
        QVERIFY(before != 0);
        RunningProgram program;
        Outline.reset({{12, 34}, {-5, 6}});
        SeenMessage seen;
        {
            ScopedSaveFault fault({SaveStep::TakeName, 0, SaveError::CannotReplace}, dir.path());
            seen = saveThroughTheProgram(program, path);
        }
        QVERIFY(!seen.seen);
        QCOMPARE(readFile(path), QByteArray(" 1 \r\n 12 \r\n 34 \r\n-5 \r\n 6 \r\n"));
        QCOMPARE(fileIdentity(path), before);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(entries(SaveSteps::stateFolder() + QStringLiteral("/backups")), QStringList());
    }
};

QUORVANE_TEST_MAIN(SaveFaultsTest)

#include "test_save_faults.moc"
