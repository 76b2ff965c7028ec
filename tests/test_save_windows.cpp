// SPDX-License-Identifier: MIT
// Saving on Windows: each call of a save failing in turn, a folder that refuses new files
// (the file is then written in place), the read-only attribute, device names, and what
// ReplaceFileW keeps of the old file. The existing file never loses its old bytes to a failed
// save, and the user is told "Error Saving File".
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/ToolkitError.h"
#include "support/FaultInjectionWindows.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <windows.h>

using namespace PolygonColVar;

Q_DECLARE_METATYPE(WindowsCall)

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

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The file's identity on its volume: the same after a write in place, new after a replace.
quint64 fileIndex(const QString &path)
{
    HANDLE file = CreateFileW(native(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return known ? (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow : 0;
}

// Saves through the program's own command, answering its dialog and its overwrite question,
// and tells what box followed.
SeenMessage saveThroughTheProgram(RunningProgram &program, const QString &path)
{
    SeenMessage question;
    ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
    return clickAnsweringFileDialog(program.tools().cmdSave, path);
}

} // namespace

class SaveWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void aFailingCallLeavesTheOldFile_data()
    {
        QTest::addColumn<WindowsCall>("call");
        QTest::addColumn<qint64>("allowed"); // for a write; -1: all but the last byte
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("vertexCount");
        QTest::newRow("write fails at the first byte") << WindowsCall::Write << qint64(0) << 0 << 1;
        QTest::newRow("write cut short and then failing, large file")
            << WindowsCall::Write << qint64(256 * 1024) << int(ERROR_IO_DEVICE) << 32768;
        QTest::newRow("disk full at the last byte") << WindowsCall::Write << qint64(-1) << 0 << 32768;
        QTest::newRow("flush fails") << WindowsCall::Flush << qint64(0) << 0 << 1;
        QTest::newRow("flush fails with a full disk, large file")
            << WindowsCall::Flush << qint64(0) << int(ERROR_DISK_FULL) << 32768;
        QTest::newRow("close fails") << WindowsCall::Close << qint64(0) << 0 << 1;
        QTest::newRow("replace fails, both files as they were") << WindowsCall::Replace << qint64(0) << 0 << 1;
        QTest::newRow("replace fails with the old file under the backup name")
            << WindowsCall::ReplaceAfterBackup << qint64(0) << 0 << 32768;
        QTest::newRow("the folder refuses new files and the write in place fails")
            << WindowsCall::CreateNew << qint64(0) << 0 << 1;
    }
    void aFailingCallLeavesTheOldFile()
    {
        QFETCH(WindowsCall, call);
        QFETCH(qint64, allowed);
        QFETCH(int, error);
        QFETCH(int, vertexCount);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, OldBytes);
        RunningProgram program;
        Vertices = outline(vertexCount);
        LastVertex = int16_t(vertexCount - 1);
        const QByteArray newBytes = collisionFileText(Vertices, LastVertex);
        if (allowed < 0)
            allowed = newBytes.size() - 1;

        SeenMessage seen;
        {
            ScopedWindowsFault fault({call, allowed, DWORD(error)},
                                     call == WindowsCall::CreateNew ? WindowsFault{WindowsCall::Write}
                                                                    : WindowsFault{});
            seen = saveThroughTheProgram(program, path);
        }

        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(Vertices.size(), size_t(vertexCount));

        // With the fault gone, the same save succeeds.
        QVERIFY(!saveThroughTheProgram(program, path).seen);
        QCOMPARE(readFile(path), newBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    void aNewFileIsMadeWholeOrNotAtAll_data()
    {
        QTest::addColumn<WindowsCall>("call");
        QTest::newRow("write fails") << WindowsCall::Write;
        QTest::newRow("flush fails") << WindowsCall::Flush;
        QTest::newRow("the new file cannot take its name") << WindowsCall::Move;
        QTest::newRow("the folder refuses new files") << WindowsCall::CreateNew;
    }
    void aNewFileIsMadeWholeOrNotAtAll()
    {
        QFETCH(WindowsCall, call);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.txt"));
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        {
            ScopedWindowsFault fault({call});
            seen = saveThroughTheProgram(program, path);
        }
        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(entries(dir.path()), QStringList());
        QVERIFY(!saveThroughTheProgram(program, path).seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 7 \r\n 8 \r\n"));
    }

    // A folder that refuses new files (its ACL lets the user write the file but not create
    // one): the file is written in place, and on a failure its old bytes are written back.
    void savesInPlaceWhereTheFolderRefusesNewFiles_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<WindowsCall>("call");
        QTest::addColumn<qint64>("allowed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << 15 << WindowsCall::None << qint64(0) << true;
        QTest::newRow("old file longer than the new") << 100000 << WindowsCall::None << qint64(0) << true;
        QTest::newRow("a write cut short and then failing") << 100000 << WindowsCall::Write << qint64(7) << false;
        QTest::newRow("flush failing") << 100000 << WindowsCall::Flush << qint64(0) << false;
        QTest::newRow("close failing") << 15 << WindowsCall::Close << qint64(0) << false;
    }
    void savesInPlaceWhereTheFolderRefusesNewFiles()
    {
        QFETCH(int, oldSize);
        QFETCH(WindowsCall, call);
        QFETCH(qint64, allowed);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        QByteArray old(oldSize, 'o');
        old.replace(0, OldBytes.size(), OldBytes);
        writeFile(path, old);
        const quint64 before = fileIndex(path);
        QVERIFY(before != 0);
        RunningProgram program;
        Vertices = {{12, 34}, {-5, 6}};
        LastVertex = 1;

        SeenMessage seen;
        {
            ScopedWindowsFault fault({WindowsCall::CreateNew}, {call, allowed});
            seen = saveThroughTheProgram(program, path);
        }
        if (saved)
            QVERIFY(!seen.seen);
        else
            QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), saved ? QByteArray(" 1 \r\n 12 \r\n 34 \r\n-5 \r\n 6 \r\n") : old);
        QCOMPARE(fileIndex(path), before); // the same file, written in place
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    void aReadOnlyFileIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, OldBytes);
        QVERIFY(SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY));
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        const SeenMessage seen = saveThroughTheProgram(program, path);
        SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    // Such a name opens the device in every folder: writing a collision file to COM1 or
    // the null device is refused, and no file of that name is made.
    void refusesDeviceNames_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"NUL", "nul.txt", "CON", "aux.collision.txt", "COM1", "lpt9.txt", "CONOUT$"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void refusesDeviceNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ToolkitError, saveCollisionFile(dir.filePath(name), {{3, 4}}, 0));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // What ReplaceFileW carries over; a plain rename would give the file the temporary
    // file's attributes.
    void keepsTheAttributesOfTheFileItReplaces_data()
    {
        QTest::addColumn<int>("attributes");
        QTest::newRow("hidden") << int(FILE_ATTRIBUTE_HIDDEN);
        QTest::newRow("hidden and archive") << int(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    }
    void keepsTheAttributesOfTheFileItReplaces()
    {
        QFETCH(int, attributes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, QByteArray(5000, 'x'));
        QVERIFY(SetFileAttributesW(native(path).c_str(), DWORD(attributes)));
        QVERIFY(GetFileAttributesW(native(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
        RunningProgram program;
        program.clickCanvasAt({5, 6});
        QVERIFY(!saveThroughTheProgram(program, path).seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 5 \r\n 6 \r\n"));
        const DWORD after = GetFileAttributesW(native(path).c_str());
        QCOMPARE(int(after & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM)),
                 attributes & FILE_ATTRIBUTE_HIDDEN);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }
};

QUORVANE_TEST_MAIN(SaveWindowsTest)

#include "test_save_windows.moc"
