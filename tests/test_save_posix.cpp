// SPDX-License-Identifier: MIT
// Saving on POSIX systems under faults that only they have: the folder's sync failing, a
// read-only target, a target that is a mount point or on another file system, the program
// killed in the middle of a save, and folders that forbid replacing the file, where it is
// written in place. The existing file never loses its old bytes to a failed save, and the user
// is told "Error Saving File". The fault table every system shares is test_save_faults.cpp.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/Application.h"
#include "ui/CommandLine.h"
#include "support/FaultInjection.h"
#include "support/FilesLog.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PolygonColVar;

Q_DECLARE_METATYPE(FaultyCall)

namespace {

const QByteArray OldBytes = " 0 \r\n 1 \r\n 2 \r\n";

// The user the in-place cases run as when the tests run as root: the folder must really
// forbid them what it forbids.
constexpr uid_t Nobody = 65534;


QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Where a file written in place keeps its old bytes until the new ones are on the disk.
QString backupFolder(const QString &stateHome = qEnvironmentVariable("XDG_STATE_HOME"))
{
    return stateHome + QStringLiteral("/quorvane/backups");
}

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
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

// This test executable again, in a mode that main() below picks from the environment.
void startChild(QProcess &child, const QProcessEnvironment &environment, bool unprivileged = false)
{
    child.setProcessEnvironment(environment);
    if (unprivileged) {
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0
                || ::setresuid(Nobody, Nobody, Nobody) != 0)
                ::_exit(99);
        });
    }
    child.start(QCoreApplication::applicationFilePath(), {});
}

} // namespace

class SavePosixTest : public QObject
{
    Q_OBJECT

private slots:
    // The rename has been made: the new contents are in place, but whether the new name would
    // survive a power cut is not known, and the user is told.
    void aFolderSyncFailingAfterTheRenameIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, OldBytes);
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        {
            ScopedFault fault({FaultyCall::SyncFolder, dir.path(), 0, EIO, {}});
            seen = saveThroughTheProgram(program, path);
        }
        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 7 \r\n 8 \r\n"));
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    // A file without any write bit is one its owner keeps as it is: refused for root too,
    // who could write it.
    void aReadOnlyTargetIsLeftAlone_data()
    {
        QTest::addColumn<int>("mode"); // -1: a read-only mount of the file
        QTest::newRow("a read-only mount (root)") << -1;
        QTest::newRow("mode 0400") << 0400;
        QTest::newRow("mode 0444") << 0444;
        QTest::newRow("mode 0000") << 0000;
    }
    void aReadOnlyTargetIsLeftAlone()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, OldBytes);
        const QByteArray target = QFile::encodeName(path);
        bool mounted = false;
        if (mode < 0) {
            if (geteuid() != 0)
                QSKIP("only root may mount; run as root for this row");
            mounted = ::mount(target.constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0
                      && ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            if (!mounted)
                QSKIP("cannot make a read-only bind mount here");
        } else {
            QCOMPARE(::chmod(target.constData(), mode_t(mode)), 0);
        }
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        const SeenMessage seen = saveThroughTheProgram(program, path);
        if (mounted)
            ::umount2(target.constData(), MNT_DETACH);
        ::chmod(target.constData(), 0600);

        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(Outline.Vertices()[0].X, int16_t(7));
    }

    // A file bind-mounted over the target (as containers mount single files) cannot be
    // renamed over: the rename fails with EBUSY, and the file is written in place instead.
    void savesInPlaceOverAMountPoint()
    {
        if (geteuid() != 0)
            QSKIP("only root may bind-mount a file; run as root for this test");
        QTemporaryDir source;
        QTemporaryDir dir;
        const QString mounted = source.filePath(QStringLiteral("outline.txt"));
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(mounted, OldBytes);
        writeFile(path, QByteArray());
        const QByteArray target = QFile::encodeName(path);
        if (::mount(QFile::encodeName(mounted).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("cannot bind-mount a file here");
        const ino_t before = statusOf(path).st_ino;
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        const SeenMessage seen = saveThroughTheProgram(program, path);
        const ino_t after = statusOf(path).st_ino;
        const QStringList left = entries(dir.path());
        ::umount2(target.constData(), MNT_DETACH);

        QVERIFY(!seen.seen);
        QCOMPARE(readFile(mounted), QByteArray(" 0 \r\n 7 \r\n 8 \r\n"));
        QCOMPARE(after, before);
        QCOMPARE(left, QStringList{"outline.txt"});
        QCOMPARE(entries(backupFolder()), QStringList());
    }

    // A rename refused as across file systems: written in place too. (EBUSY, as from a mount
    // point, is a row of every system's table in test_save_faults.cpp.)
    void aRenameAcrossFileSystemsFallsBackToWritingInPlace()
    {
        const int error = EXDEV;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, QByteArray(100000, 'o'));
        const ino_t before = statusOf(path).st_ino;
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        {
            ScopedFault fault({FaultyCall::Rename, dir.path(), 0, error, {}});
            seen = saveThroughTheProgram(program, path);
        }
        QVERIFY(!seen.seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 7 \r\n 8 \r\n"));
        QCOMPARE(statusOf(path).st_ino, before);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(entries(backupFolder()), QStringList());
    }

    void aSaveKilledHalfWayLeavesTheOldFile_data()
    {
        QTest::addColumn<FaultyCall>("waitAt");
        QTest::addColumn<bool>("unnamedTemporaryFiles");
        QTest::addColumn<qint64>("leftBehind"); // bytes of a temporary file left; -1: none
        const qint64 whole = collisionFileText(outline(32768), 32767).size();
        QTest::newRow("while writing: nothing is left")
            << FaultyCall::Write << true << qint64(-1);
        QTest::newRow("between naming the new contents and the rename: they are left, complete")
            << FaultyCall::Rename << true << whole;
        QTest::newRow("while writing, without unnamed temporary files: the part written is left")
            << FaultyCall::Write << false << qint64(256 * 1024);
    }
    void aSaveKilledHalfWayLeavesTheOldFile()
    {
        QFETCH(FaultyCall, waitAt);
        QFETCH(bool, unnamedTemporaryFiles);
        QFETCH(qint64, leftBehind);
        QTemporaryDir dir;
        QTemporaryDir signals_;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        const QString marker = signals_.filePath(QStringLiteral("waiting"));
        writeFile(path, OldBytes);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_SAVE_AND_WAIT"), path);
        describeFault(environment, {waitAt, dir.path(), 256 * 1024, EIO, marker}, unnamedTemporaryFiles);
        startChild(child, environment);
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(readFile(path), OldBytes);
        QStringList left = entries(dir.path());
        left.removeAll(QStringLiteral("outline.txt"));
        if (leftBehind < 0) {
            QCOMPARE(left, QStringList());
        } else {
            // Named so that whoever finds it knows what it is.
            QCOMPARE(left.size(), 1);
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.outline\\.txt\\.quorvane-save-[A-Za-z0-9]{6}$"))
                         .match(left[0]).hasMatch(), qPrintable(left[0]));
            QCOMPARE(QFileInfo(dir.filePath(left[0])).size(), leftBehind);
        }
    }

    // A kill while the file is written in place, at the cut to its new length: the file may
    // hold the new bytes and the old ones' tail, but a synced copy of the old bytes waits in
    // the user's state folder, named after the file, to be put back.
    void aSaveKilledWhileWritingInPlaceLeavesACopyOfTheOldBytes_data()
    {
        QTest::addColumn<int>("kills");
        QTest::newRow("killed once: the copy holds the old bytes") << 1;
        QTest::newRow("killed again: the first copy is kept, the second is beside it") << 2;
    }
    void aSaveKilledWhileWritingInPlaceLeavesACopyOfTheOldBytes()
    {
        QFETCH(int, kills);
        const bool root = geteuid() == 0;
        QTemporaryDir base;
        QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther));
        const QString folder = base.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/outline.txt");
        QByteArray old(1000000, 'o');
        old.replace(0, OldBytes.size(), OldBytes);
        writeFile(path, old);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        // A folder that forbids the replace, so the file is written in place.
        const QByteArray folderName = QFile::encodeName(folder);
        QCOMPARE(::chmod(folderName.constData(), 0555), 0);

        QTemporaryDir state;
        if (root)
            QCOMPARE(::chown(QFile::encodeName(state.path()).constData(), Nobody, Nobody), 0);
        QList<QByteArray> before; // what the file held before each save
        for (int kill = 1; kill <= kills; ++kill) {
            before.append(readFile(path));
            const QString marker = state.filePath(QStringLiteral("waiting-%1").arg(kill));
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QUORVANE_SAVE_AND_WAIT"), path);
            environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
            // A runtime folder of the child's own user, or Qt makes one in the temporary folder.
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), state.path());
            describeFault(environment, {FaultyCall::Truncate, folder, 0, EIO, marker});
            startChild(child, environment, root);
            QVERIFY(child.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        }
        ::chmod(folderName.constData(), 0755);

        QCOMPARE(entries(folder), QStringList{"outline.txt"});
        // The file is neither the old one nor the new: the new bytes, then the old tail.
        const QByteArray newBytes = collisionFileText(outline(32768), 32767);
        QCOMPARE(readFile(path), newBytes + old.mid(newBytes.size()));
        const QStringList copies = entries(backupFolder(state.path()));
        QCOMPARE(copies.size(), kills);
        QVERIFY2(QRegularExpression(QStringLiteral("^outline\\.txt\\.[0-9a-f]{8}$")).match(copies[0]).hasMatch(),
                 qPrintable(copies[0]));
        QCOMPARE(readFile(backupFolder(state.path()) + u'/' + copies[0]), old);
        if (kills == 2) {
            QCOMPARE(copies[1], copies[0] + QStringLiteral("-2"));
            QCOMPARE(readFile(backupFolder(state.path()) + u'/' + copies[1]), before[1]);
        }

        // Opened again, the torn file is refused as any damaged outline is; the files log
        // says where its old bytes wait.
        const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        const auto restore = qScopeGuard([&stateHome] { qputenv("XDG_STATE_HOME", stateHome); });
        RunningProgram program;
        SeenMessage seen;
        QStringList logged;
        {
            const FilesLogCapture capture;
            ModalAnswer box = closeNextMessage(seen);
            CommandLineFiles({QFile::encodeName(path).toStdString()}).open(program.main());
            logged = FilesLogCapture::lines();
        }
        QCOMPARE(seen, failureBox(QStringLiteral("Error opening File")));
        QCOMPARE(logged.size(), 1);
        QStringList paths;
        for (const QString &copy : copies)
            paths.append(backupFolder(state.path()) + u'/' + copy);
        QVERIFY2(logged[0].startsWith(QStringLiteral("Error opening File: %1: ").arg(path))
                     && logged[0].contains(QStringLiteral("; a save that never ended left its old bytes in %1 (error ")
                                               .arg(paths.join(QStringLiteral(", ")))),
                 qPrintable(logged[0]));
    }

    // Without a copy of its old bytes on the disk, a file is not written in place at all.
    void aFileIsNotWrittenInPlaceWhereNoCopyOfItCanBeKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, OldBytes);
        const ino_t before = statusOf(path).st_ino;
        const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
        // Below a file, where no folder can be made, even by root.
        qputenv("XDG_STATE_HOME", QFile::encodeName(path + QStringLiteral("/state")));
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        {
            ScopedFault fault({FaultyCall::Rename, dir.path(), 0, EBUSY, {}});
            seen = saveThroughTheProgram(program, path);
        }
        qputenv("XDG_STATE_HOME", stateHome);
        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        QCOMPARE(readFile(path), OldBytes);
        QCOMPARE(statusOf(path).st_ino, before);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    void savesInPlaceWhereTheFolderForbidsReplacing_data()
    {
        QTest::addColumn<QString>("folderKind"); // "read-only", or "sticky" (another user's file)
        QTest::addColumn<int>("mode"); // of the existing file; 0: no file yet
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<FaultyCall>("call");
        QTest::addColumn<qint64>("allowed");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("saved");
        const FaultyCall none = FaultyCall::None;
        QTest::newRow("read-only folder") << "read-only" << 0666 << 15 << none << qint64(0) << 0 << true;
        QTest::newRow("read-only folder, old file longer than the new")
            << "read-only" << 0666 << 100000 << none << qint64(0) << 0 << true;
        QTest::newRow("read-only folder, a write cut short and then failing")
            << "read-only" << 0666 << 100000 << FaultyCall::Write << qint64(7) << EIO << false;
        QTest::newRow("read-only folder, disk full at the first byte")
            << "read-only" << 0666 << 15 << FaultyCall::Write << qint64(0) << ENOSPC << false;
        QTest::newRow("read-only folder, sync failing")
            << "read-only" << 0666 << 100000 << FaultyCall::Sync << qint64(0) << EIO << false;
        QTest::newRow("read-only folder, close failing")
            << "read-only" << 0666 << 15 << FaultyCall::Close << qint64(0) << EDQUOT << false;
        QTest::newRow("read-only folder, a file that may not be read: no old bytes to put back")
            << "read-only" << 0222 << 15 << none << qint64(0) << 0 << false;
        QTest::newRow("read-only folder, no file yet") << "read-only" << 0 << 0 << none << qint64(0) << 0 << false;
        QTest::newRow("sticky folder, another user's writable file")
            << "sticky" << 0666 << 100000 << none << qint64(0) << 0 << true;
        // The 28 new bytes go to the temporary file that cannot take the file's name; the
        // write in place is then cut short and fails.
        QTest::newRow("sticky folder, another user's file, a write failing")
            << "sticky" << 0666 << 100000 << FaultyCall::Write << qint64(28 + 7) << EIO << false;
    }
    void savesInPlaceWhereTheFolderForbidsReplacing()
    {
        QFETCH(QString, folderKind);
        QFETCH(int, mode);
        QFETCH(int, oldSize);
        QFETCH(FaultyCall, call);
        QFETCH(qint64, allowed);
        QFETCH(int, error);
        QFETCH(bool, saved);
        const bool root = geteuid() == 0;
        if (folderKind == u"sticky" && !root)
            QSKIP("another user's file is needed; run as root for this row (the save then runs as nobody)");

        // Run as root, the save itself runs as nobody, for whom the folder's permissions hold.
        QTemporaryDir base;
        QVERIFY(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther));
        const QString folder = base.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QStringLiteral("/outline.txt");
        QByteArray old(oldSize, 'o');
        old.replace(0, OldBytes.size(), OldBytes);
        if (mode != 0) {
            writeFile(path, old);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        }
        const QByteArray folderName = QFile::encodeName(folder);
        QCOMPARE(::chmod(folderName.constData(), folderKind == u"sticky" ? 01777 : 0555), 0);
        const struct stat before = statusOf(path);

        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_SAVE_CHILD"), path);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), runtime.path());
        describeFault(environment, {call, folder, allowed, error, {}});
        if (root)
            QCOMPARE(::chown(QFile::encodeName(runtime.path()).constData(), Nobody, Nobody), 0);
        QProcess child;
        startChild(child, environment, root);
        QVERIFY(child.waitForFinished(60000));
        ::chmod(folderName.constData(), 0755);
        const QByteArray shown = child.readAllStandardOutput().trimmed();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());

        const QByteArray newBytes = " 1 \r\n 12 \r\n 34 \r\n-5 \r\n 6 \r\n";
        QCOMPARE(shown, saved ? QByteArray() : QByteArray("Error Saving File"));
        QCOMPARE(entries(folder), mode != 0 ? QStringList{"outline.txt"} : QStringList());
        // The copy of the old bytes is gone once the file holds whole contents again.
        QCOMPARE(entries(backupFolder(runtime.path())), QStringList());
        if (mode == 0)
            return;
        const struct stat after = statusOf(path);
        if (!(mode & 0400))
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode | 0400)), 0);
        QCOMPARE(readFile(path), saved ? newBytes : old);
        QCOMPARE(after.st_ino, before.st_ino); // the same file, written in place
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
    }
};

// The child of the kill test: the program's save of a large outline, which waits inside the
// save, where the fault says, until it is killed.
static int saveAndWait(const QString &path)
{
    armFaultFromEnvironment();
    saveCollisionFile(path, outline(32768), 32767);
    return 3; // not reached
}

// The child of the in-place test: one save through the program's dialog; prints the message
// it showed, if any.
static int saveAsChild(int argc, char *argv[], const QString &path)
{
    QApplication app(argc, argv);
    setUpApplication();
    QStandardPaths::setTestModeEnabled(true);
    RunningProgram program;
    Outline.reset({{12, 34}, {-5, 6}});
    armFaultFromEnvironment();
    const SeenMessage seen = saveThroughTheProgram(program, path);
    disarmFault();
    std::printf("%s\n", qPrintable(seen.text));
    return 0;
}

// The modes that startChild() starts this executable in.
static std::optional<int> childMode(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QUORVANE_SAVE_AND_WAIT"))
        return saveAndWait(qEnvironmentVariable("QUORVANE_SAVE_AND_WAIT"));
    if (qEnvironmentVariableIsSet("QUORVANE_SAVE_CHILD"))
        return saveAsChild(argc, argv, qEnvironmentVariable("QUORVANE_SAVE_CHILD"));
    return std::nullopt;
}

int main(int argc, char *argv[])
{
    return quorvaneTestMain<SavePosixTest>(argc, argv, {.beforeStart = childMode});
}

#include "test_save_posix.moc"
