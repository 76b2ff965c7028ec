// SPDX-License-Identifier: MIT
// Saving on Windows under what only it has: a folder that refuses new files (the file is then
// written in place), the read-only attribute, device names, and what ReplaceFileW keeps of
// the old file. The fault table every system shares is test_save_faults.cpp. The existing file never loses its old bytes to a failed
// save, and the user is told "Error Saving File".
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/SaveSteps.h"
#include "platform/ToolkitError.h"
#include "support/FaultInjectionWindows.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/SaveFault.h"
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

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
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
    // The folder refusing the new file before anything is written.
    void aNewFileIsMadeWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.txt"));
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        {
            ScopedWindowsFault fault({WindowsCall::CreateNew, 0, 0, {}});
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
        QTest::newRow("the write in place failing at the first byte") << 15 << WindowsCall::Write << qint64(0) << false;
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
        const quint64 before = fileIdentity(path);
        QVERIFY(before != 0);
        RunningProgram program;
        Outline.reset({{12, 34}, {-5, 6}});

        SeenMessage seen;
        {
            // In the file's folder: the copy of its old bytes is made elsewhere.
            ScopedWindowsFault fault({WindowsCall::CreateNew, 0, 0, dir.path()}, {call, allowed, 0, dir.path()});
            seen = saveThroughTheProgram(program, path);
        }
        if (saved)
            QVERIFY(!seen.seen);
        else
            QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), saved ? QByteArray(" 1 \r\n 12 \r\n 34 \r\n-5 \r\n 6 \r\n") : old);
        QCOMPARE(fileIdentity(path), before); // the same file, written in place
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        // The copy of the old bytes is gone once the file holds whole contents again.
        QCOMPARE(entries(SaveSteps::stateFolder() + QStringLiteral("/backups")), QStringList());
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
