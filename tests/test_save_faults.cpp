// Saving under injected faults: a read-only target, writes that fail part-way, and the program
// killed in the middle of a save. In every case the existing file keeps its old bytes, no
// temporary file is left beside it, and (but for the kill) the vertex list is unchanged and
// the user is told "Error Saving File".
//
// Writes are failed by this executable's own write(), which stands in for the C library's for
// every caller in the process, Qt's file engine included.
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/Application.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>
#include <dlfcn.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace PolygonColVar;

namespace {

// Armed for files in one folder: after `allowed` bytes, writes fail with EIO, or hang.
struct WriteFault {
    QByteArray folder;
    qint64 allowed = 0;
    bool hang = false;
    QByteArray hangMarker;
} fault;

bool inFaultyFolder(int fd)
{
    if (fault.folder.isEmpty())
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 && QByteArray(target, length).startsWith(fault.folder + '/');
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (inFaultyFolder(fd)) {
        if (qint64(size) > fault.allowed) {
            if (fault.hang) {
                QFile(QString::fromLocal8Bit(fault.hangMarker)).open(QIODevice::WriteOnly);
                for (;;)
                    ::pause();
            }
            errno = EIO;
            return -1;
        }
        fault.allowed -= qint64(size);
    }
    return real(fd, data, size);
}

namespace {

const QByteArray OldBytes = " 0 \r\n 1 \r\n 2 \r\n";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeOldFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(OldBytes), OldBytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Wide values, so that 32768 vertices make a file of three pieces as the writer cuts it.
std::vector<Vertex> outline(int count)
{
    std::vector<Vertex> vertices(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        vertices[k] = {int16_t(-30000 - k % 2000), int16_t(30000 + k % 2000)};
    return vertices;
}

// Saves through the program's own command, answering its dialog, and tells what box followed.
SeenMessage saveThroughTheProgram(RunningProgram &program, const QString &path)
{
    SeenMessage question;
    ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
    return clickAnsweringFileDialog(program.tools().cmdSave, path);
}

} // namespace

class SaveFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void aWriteFailingPartWayLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("vertexCount");
        QTest::addColumn<qint64>("allowed");
        QTest::newRow("small file, first write") << 1 << qint64(0);
        QTest::newRow("large file, first write") << 32768 << qint64(0);
        QTest::newRow("large file, after the first piece") << 32768 << qint64(256 * 1024);
        QTest::newRow("large file, at the last piece") << 32768 << qint64(2 * 256 * 1024);
    }
    void aWriteFailingPartWayLeavesTheOldFile()
    {
        QFETCH(int, vertexCount);
        QFETCH(qint64, allowed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeOldFile(path);
        RunningProgram program;
        Vertices = outline(vertexCount);
        LastVertex = int16_t(vertexCount - 1);

        fault = {QFile::encodeName(dir.path()), allowed, false, {}};
        const SeenMessage seen = saveThroughTheProgram(program, path);
        fault = {};

        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("Error Saving File"));
        QCOMPARE(seen.title, QStringLiteral("Error"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(readAll(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(Vertices.size(), size_t(vertexCount));
        QCOMPARE(Vertices.back().X, outline(vertexCount).back().X);

        // With the fault gone, the same save succeeds.
        QVERIFY(!saveThroughTheProgram(program, path).seen);
        QCOMPARE(readAll(path), collisionFileText(Vertices, LastVertex));
    }

    void aReadOnlyTargetIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeOldFile(path);
        const QByteArray target = QFile::encodeName(path);
        // Root may write any file it can name, so for root the file is made a read-only mount.
        bool mounted = false;
        if (geteuid() == 0) {
            mounted = ::mount(target.constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0
                      && ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            if (!mounted)
                QSKIP("cannot make a read-only bind mount here");
        } else {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
        }
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        const SeenMessage seen = saveThroughTheProgram(program, path);
        if (mounted)
            ::umount2(target.constData(), MNT_DETACH);

        QVERIFY(seen.seen);
        QCOMPARE(seen.text, QStringLiteral("Error Saving File"));
        QCOMPARE(readAll(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
        QCOMPARE(Vertices[0].X, int16_t(7));
    }

    void aSaveKilledHalfWayLeavesTheOldFile()
    {
        QTemporaryDir dir;
        QTemporaryDir signals_;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        const QString marker = signals_.filePath(QStringLiteral("hanging"));
        writeOldFile(path);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVANE_SAVE_AND_HANG"), path);
        environment.insert(QStringLiteral("QUORVANE_HANG_MARKER"), marker);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // The child has written its first piece and waits inside the save.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(readAll(path), OldBytes);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }
};

// The child of the kill test: the program's save of a large outline, which hangs after its
// first piece until it is killed.
static int saveAndHang(const QString &path, const QByteArray &marker)
{
    fault = {QFile::encodeName(QFileInfo(path).absolutePath()), 256 * 1024, true, marker};
    saveCollisionFile(path, outline(32768), 32767);
    return 3; // not reached
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("QUORVANE_SAVE_AND_HANG"))
        return saveAndHang(qEnvironmentVariable("QUORVANE_SAVE_AND_HANG"), qgetenv("QUORVANE_HANG_MARKER"));
    QApplication app(argc, argv);
    setUpApplication();
    QStandardPaths::setTestModeEnabled(true);
    installModalWatchdog();
    SaveFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_save_faults.moc"
