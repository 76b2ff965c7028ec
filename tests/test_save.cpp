// SPDX-License-Identifier: MIT
#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/ToolkitError.h"
#include "ui/CommandLine.h"
#include "support/FileDrop.h"
#include "support/FilesLog.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

// The owner and mode, links, FIFOs and devices, and faults on a small file system of its own
// are POSIX matters; Windows has its own in test_save_windows.cpp.
#ifdef Q_OS_UNIX
#define QUORVANE_POSIX_SAVE_TESTS
#include "support/FaultInjection.h"
#include "support/TinyFilesystem.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace PolygonColVar;

namespace {

// Reads a collision file as game code would, checking every line's form on the way.
std::vector<int> readCollisionFile(const QByteArray &bytes)
{
    // The first column is a minus sign or a space, then comes a number without leading zeros, a
    // space and the carriage return that splitting at the line feed leaves behind. "-3 \r" gives
    // "-" and "3"; "3 \r" and " 03 \r" do not match.
    static const QRegularExpression line(QStringLiteral("^([ -])(0|[1-9][0-9]*) \r$"));
    std::vector<int> values;
    const QList<QByteArray> lines = bytes.split('\n');
    // An empty list stands for a malformed file, and for an empty one, which has no line end
    // either. A well-formed save has at least three numbers, so the two cannot be confused.
    if (!bytes.endsWith("\r\n"))
        return {};
    // The text ends in a line feed, so split() gives one empty piece after the last line; the loop
    // stops before it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto match = line.match(QString::fromLatin1(lines[i]));
        if (!match.hasMatch())
            return {};
        const int magnitude = match.captured(2).toInt();
        values.push_back(match.captured(1) == u"-" ? -magnitude : magnitude);
    }
    return values;
}

// Puts the vertices straight into the shared Outline without clicking, so tests can use values
// that no pixel of the canvas has, such as -32768, or thousands of vertices at once.
void setOutline(const std::vector<Vertex> &vertices)
{
    Outline.reset(vertices);
}

// Returns the message box that the save brought up, if any: a save that works shows none. An empty
// path cancels the dialog. dialogShown, when given, is told whether the dialog appeared at all.
SeenMessage saveAs(RunningProgram &program, const QString &path, bool *dialogShown = nullptr)
{
    return clickAnsweringFileDialog(program.tools().cmdSave, path, dialogShown);
}

// Saves through the dialog, confirming the overwrite question if there is one.
SeenMessage saveOver(RunningProgram &program, const QString &path)
{
    SeenMessage question;
    // Has to be waiting before the click, because the question comes up while the file dialog is
    // still open. What it asked is dropped here; tests that check the question set up their own
    // answer.
    ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
    return saveAs(program, path);
}

#ifdef QUORVANE_POSIX_SAVE_TESTS
struct stat statusOf(const QString &path)
{
    // lstat() describes a link itself and does not follow it. After a failure the mode is 0, which
    // is no file type, so a check with S_ISREG fails for a missing file.
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

// What a symbolic link says, or "" for anything else.
QByteArray linkText(const QString &path)
{
    char text[4096];
    // readlink() adds no terminating zero, so the length must be passed on. It returns -1 for a
    // path that is not a link, which ends as the empty result.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length > 0 ? QByteArray(text, length) : QByteArray();
}
#endif

QStringList entries(const QString &folder)
{
    // Hidden and System matter: without them a leftover whose name begins with a dot, a dangling
    // link, a FIFO or a device would be missing from the list, and the checks for stray files
    // would pass wrongly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a file dialog showed when it opened.
struct DialogStart {
    QString name;
    QString folder;
    QStringList filters;
    QString suffix;
    // Whether Enter, pressed at once, left the dialog open.
    bool openAfterEnter = false;
};

// Records how the next file dialog starts; presses Enter in it if asked to, then cancels it if
// it is still open.
ModalAnswer recordNextFileDialog(DialogStart &start, bool pressEnter)
{
    // The function runs while the dialog is open and writes into start through a reference, so
    // start must outlive the returned ModalAnswer.
    return ModalAnswer(QFileDialog::staticMetaObject, [&start, pressEnter](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        // Qt's own file dialog gives its name box this object name.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The starting values are read before Enter is pressed, since Enter may change or close
        // the dialog.
        start.name = name->text();
        start.folder = dialog->directory().absolutePath();
        start.filters = dialog->nameFilters();
        start.suffix = dialog->defaultSuffix();
        if (pressEnter) {
            dialog->activateWindow();
            // Focus is set only if the window became active in time, but the key goes to the name
            // box either way.
            if (QTest::qWaitForWindowActive(dialog))
                name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
        }
        // Read before reject() closes the dialog. When Enter was not pressed this is simply true,
        // so it says something only after pressEnter.
        start.openAfterEnter = dialog->isVisible();
        // A dialog left open would keep the click that opened it from returning.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Save Collision Info with Enter pressed at once in its dialog, and Yes to any question: false
// when no dialog opened.
bool saveWithEnter(RunningProgram &program, DialogStart &start, SeenMessage &question)
{
    // Both answers must be waiting before the click. Enter on the name of an existing file brings
    // up the question while the file dialog's own answer is still running, so one answer works
    // inside the other.
    ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
    ModalAnswer record = recordNextFileDialog(start, true);
    QTest::mouseClick(program.tools().cmdSave, Qt::LeftButton);
    return record.answered();
}

QString writePicture(const QString &path)
{
    // The clicks that follow in these tests, such as (5, 6) and (7, 8), lie inside 16 by 12
    // pixels.
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (!picture.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// Nearly every test runs the program against a temporary folder of its own and checks three
// things: the message shown, the bytes on disk and the names left in the folder. The last one
// finds temporary files that a save forgot. Cases needing owners, links or device nodes are
// compiled for Unix only.
class SaveTest : public QObject
{
    Q_OBJECT

private slots:
    void writesTheLineFormToTheByte_data()
    {
        QTest::addColumn<std::vector<Vertex>>("vertices");
        QTest::addColumn<QByteArray>("bytes");
        // The first number is the index of the last vertex and not the count, so two vertices give
        // 1. The five lines take 5 + 7 + 6 + 5 + 7 = 30 bytes.
        QTest::newRow("two vertices, 30 bytes")
            << std::vector<Vertex>{{120, 45}, {7, 300}}
            << QByteArray(" 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n");
        QTest::newRow("one vertex") << std::vector<Vertex>{{12, 34}}
                                    << QByteArray(" 0 \r\n 12 \r\n 34 \r\n");
        // A minus sign takes the place of the leading space, so -3 and 3 have lines of equal
        // length.
        QTest::newRow("negative and extreme values")
            << std::vector<Vertex>{{-3, 0}, {-32768, 32767}}
            << QByteArray(" 1 \r\n-3 \r\n 0 \r\n-32768 \r\n 32767 \r\n");
        // A last vertex at (0, 0) is neither dropped nor left out of the index: four vertices give
        // 3.
        QTest::newRow("unset last vertex written as 0 and 0")
            << std::vector<Vertex>{{5, 6}, {7, 8}, {9, 10}, {0, 0}}
            << QByteArray(" 3 \r\n 5 \r\n 6 \r\n 7 \r\n 8 \r\n 9 \r\n 10 \r\n 0 \r\n 0 \r\n");
    }
    void writesTheLineFormToTheByte()
    {
        QFETCH(std::vector<Vertex>, vertices);
        QFETCH(QByteArray, bytes);
        // The second argument is the index of the last vertex. The vertex list must not be empty,
        // and 32768 vertices are the most whose last index fits in 16 bits.
        QCOMPARE(collisionFileText(vertices, int16_t(vertices.size() - 1)), bytes);
    }

    void savesTheDrawnOutlineThroughTheDialog()
    {
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({120, 45});
        QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({7, 150});
        std::vector<Vertex> beyond = Outline.Vertices();
        beyond[1].Y = 300; // beyond this small canvas
        // Passes the current vertex along, so that changing one coordinate does not also change
        // the selection, which is checked after the save.
        Outline.reset(beyond, Outline.CurrentVertex());
        const std::vector<Vertex> before = Outline.Vertices();

        QFileDialog *seenDialog = nullptr;
        QStringList filters;
        QString suffix;
        bool confirmsOverwrite = false;
        // Written out here instead of using saveAs(), because the dialog's settings have to be
        // read while it is open.
        ModalAnswer answer(QFileDialog::staticMetaObject, [&](QWidget *modal) {
            seenDialog = static_cast<QFileDialog *>(modal);
            filters = seenDialog->nameFilters();
            suffix = seenDialog->defaultSuffix();
            confirmsOverwrite = !seenDialog->testOption(QFileDialog::DontConfirmOverwrite);
            // Typed without an ending: the file is expected as outline.txt, so the default suffix
            // must have been added.
            typeFileName(seenDialog, dir.filePath(QStringLiteral("outline")));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs, with its suffix and overwrite handling.
            static_cast<QDialog *>(seenDialog)->accept();
        });
        SeenMessage seen;
        // No message is expected, but one that did appear would block the run if nothing closed
        // it.
        ModalAnswer message = closeNextMessage(seen);
        QTest::mouseClick(program.tools().cmdSave, Qt::LeftButton);

        QVERIFY(answer.answered());
        QCOMPARE(filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
        QCOMPARE(suffix, QStringLiteral("txt"));
        QVERIFY(confirmsOverwrite);
        QVERIFY(!seen.seen); // success is silent
        const QByteArray bytes = readFile(dir.filePath(QStringLiteral("outline.txt")));
        QCOMPARE(bytes.size(), 30);
        QCOMPARE(bytes, QByteArray(" 1 \r\n 120 \r\n 45 \r\n 7 \r\n 300 \r\n"));
        // The stored name is the complete path with the added suffix, not the text that was typed.
        QCOMPARE(program.main().CommonDialog1.FileName, dir.filePath(QStringLiteral("outline.txt")));
        QCOMPARE(Outline.Vertices().size(), before.size());
        QCOMPARE(Outline.CurrentVertex(), int16_t(1));
    }

    void savesAll32768Vertices()
    {
        QTemporaryDir dir;
        RunningProgram program;
        // The largest outline there can be: its last index is 32767, the highest 16-bit value.
        std::vector<Vertex> vertices(32768);
        // X rises from -16384 to 16383 while Y falls from 32767 to 0, so each vertex is different
        // and a lost, doubled or swapped one shows. Vertex 0 is not (0, 0), which would be
        // refused.
        for (int k = 0; k < 32768; ++k)
            vertices[k] = {int16_t(k - 16384), int16_t(32767 - k)};
        setOutline(vertices);
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        const SeenMessage seen = saveAs(program, path);
        QVERIFY(!seen.seen);

        const std::vector<int> values = readCollisionFile(readFile(path));
        // One number for the last index and two for each of the 32768 vertices: 65537.
        QCOMPARE(values.size(), size_t(2 * 32767 + 3));
        QCOMPARE(values[0], 32767);
        for (int k = 0; k < 32768; ++k) {
            // Vertex k stands at 1 + 2 * k and the place after it, behind the leading index.
            QCOMPARE(values[1 + 2 * k], k - 16384);
            QCOMPARE(values[2 + 2 * k], 32767 - k);
        }
    }

    void refusesWhileVertexZeroIsUnset_data()
    {
        QTest::addColumn<std::vector<Vertex>>("vertices");
        QTest::newRow("right after start") << std::vector<Vertex>{{0, 0}};
        // Only vertex 0 decides: (0, 0) counts as unset there, even when later vertices have been
        // placed.
        QTest::newRow("vertex 0 at the top-left pixel, others placed")
            << std::vector<Vertex>{{0, 0}, {10, 10}, {20, 5}};
    }
    void refusesWhileVertexZeroIsUnset()
    {
        QFETCH(std::vector<Vertex>, vertices);
        QTemporaryDir dir;
        RunningProgram program;
        setOutline(vertices);
        // Starts as true, so the check below passes only if saveAs() really reported that no
        // dialog came up.
        bool dialogShown = true;
        const SeenMessage seen = saveAs(program, dir.filePath(QStringLiteral("x.txt")), &dialogShown);
        QCOMPARE(seen, refusalBox(QStringLiteral("No vertices have been set. Can't save.")));
        QVERIFY(!dialogShown);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void savesWithVertexZeroOnAnEdge_data()
    {
        QTest::addColumn<Vertex>("first");
        // One coordinate other than 0 is enough for vertex 0 to count as set; the test for unset
        // must look at both.
        QTest::newRow("(0, 5)") << Vertex{0, 5};
        QTest::newRow("(5, 0)") << Vertex{5, 0};
    }
    void savesWithVertexZeroOnAnEdge()
    {
        QFETCH(Vertex, first);
        QTemporaryDir dir;
        RunningProgram program;
        // The second vertex is (0, 0), which is refused only for vertex 0. It has to reach the
        // file as two zeros.
        setOutline({first, {0, 0}});
        const QString path = dir.filePath(QStringLiteral("edge.txt"));
        QVERIFY(!saveAs(program, path).seen);
        QCOMPARE(readCollisionFile(readFile(path)), (std::vector<int>{1, first.X, first.Y, 0, 0}));
    }

    void cancelLeavesAnExistingFileAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        RunningProgram program;
        program.clickCanvasAt({3, 4});
        // Saved once, so that the next dialog starts with this file chosen.
        QVERIFY(!saveAs(program, path).seen);
        // Replaces the saved text with something no save would write, so that even a save of the
        // unchanged outline would be noticed.
        writeFile(path, "old contents\r\n");
        bool dialogShown = false;
        // The empty path makes the helper cancel the dialog.
        const SeenMessage seen = saveAs(program, QString(), &dialogShown);
        QVERIFY(dialogShown);
        QVERIFY(!seen.seen);
        QCOMPARE(readFile(path), QByteArray("old contents\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
    }

    void overwritingLeavesOnlyTheNewContents()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        // Far longer than the 15 bytes that replace it: writing over the start without cutting the
        // file would leave a tail of x.
        writeFile(path, QByteArray(100000, 'x'));
        RunningProgram program;
        program.clickCanvasAt({3, 4});

        SeenMessage question;
        // Set up here instead of through saveOver(), because this test also checks that the
        // question was asked.
        ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
        const SeenMessage seen = saveAs(program, path);
        QVERIFY(question.seen); // the dialog asked before replacing it
        QVERIFY(!seen.seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 3 \r\n 4 \r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
    }

#ifdef QUORVANE_POSIX_SAVE_TESTS
    void aFailedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("vertexCount");
        // The small outline comes to 19 bytes. The large one is 9 + 32768 * 14 = 458761 bytes,
        // more than the whole disk of 262144, so it could not fit even if the disk were empty.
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
        // Must be written before the disk is filled or made read-only, as it could not be
        // afterwards.
        writeFile(path, old);
        if (failure == u"full")
            disk.fill();
        else
            QVERIFY(disk.makeReadOnly());

        RunningProgram program;
        setOutline(std::vector<Vertex>(size_t(vertexCount), Vertex{-123, 456}));
        const std::vector<Vertex> before = Outline.Vertices();
        SeenMessage question;
        ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
        const SeenMessage seen = saveAs(program, path);

        QCOMPARE(seen, failureBox(QStringLiteral("Error Saving File")));
        // The old file must be complete, byte for byte: a save that emptied or opened it for
        // writing before failing would show here.
        QCOMPARE(readFile(path), old);
        // Also no half-written temporary file may take up room on the disk.
        QCOMPARE(disk.entries(), QStringList{"outline.txt"});
        // A failed save must leave the outline in memory too, so that the user can try again
        // elsewhere.
        QCOMPARE(Outline.Vertices().size(), before.size());
        QCOMPARE(Outline.Vertices().back().X, int16_t(-123));
    }

#endif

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
        // The missing folders must not have been made on the way, and nothing may be left beside
        // the existing one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"folder"});
        QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    }

#ifdef QUORVANE_POSIX_SAVE_TESTS
    void keepsTheOwnerGroupAndModeOfTheFileItReplaces_data()
    {
        QTest::addColumn<int>("owner"); // -1: the user running the test
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("mode");
        QTest::newRow("own file, 0640") << -1 << -1 << 0640;
        QTest::newRow("own file, 0755") << -1 << -1 << 0755;
        QTest::newRow("own file, 0604") << -1 << -1 << 0604;
        QTest::newRow("another user's file, 0640") << 1234 << 5678 << 0640;
        QTest::newRow("another user's file, 0666") << 4321 << 4321 << 0666;
        // A file without any write bit is refused, for root too (test_save_faults.cpp).
        QTest::newRow("another user's file that only its owner writes, 0644") << 1234 << 0 << 0644;
        QTest::newRow("write permission alone, 0200") << 0 << 0 << 0200;
        // The leading 2 is the set-group-ID bit, which lies outside the nine permission bits and
        // is lost if only those are copied.
        QTest::newRow("set-group-ID, 02664") << 1234 << 5678 << 02664;
    }
    void keepsTheOwnerGroupAndModeOfTheFileItReplaces()
    {
        QFETCH(int, owner);
        QFETCH(int, group);
        QFETCH(int, mode);
        // Rows with an owner of -1 work for any user; the others need root for the chown() below.
        if (owner >= 0 && geteuid() != 0)
            QSKIP("only root may give a file to another user or write another user's file; run as root for this row");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.txt"));
        writeFile(path, QByteArray(5000, 'x'));
        const QByteArray name = QFile::encodeName(path);
        const uid_t uid = owner < 0 ? getuid() : uid_t(owner);
        const gid_t gid = group < 0 ? getgid() : gid_t(group);
        // The owner is changed before the mode, because chown() may clear the set-user-ID and
        // set-group-ID bits.
        QCOMPARE(::chown(name.constData(), uid, gid), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        // Taken after both changes and before the save, so that its inode number is that of the
        // file being replaced.
        const struct stat before = statusOf(path);
        RunningProgram program;
        program.clickCanvasAt({5, 6});

        QVERIFY(!saveOver(program, path).seen);
        const struct stat after = statusOf(path);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 5 \r\n 6 \r\n"));
        QVERIFY(after.st_ino != before.st_ino); // replaced, not written in place
        QCOMPARE(after.st_uid, uid);
        QCOMPARE(after.st_gid, gid);
        // 07777 keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
        // drops the file type.
        QCOMPARE(int(after.st_mode & 07777), mode);
        QCOMPARE(entries(dir.path()), QStringList{"outline.txt"});
    }

    void aNewFileGetsWhatTheUmaskLeaves_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 077") << 077;
        QTest::newRow("umask 002") << 002;
    }
    void aNewFileGetsWhatTheUmaskLeaves()
    {
        QFETCH(int, mask);
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({5, 6});
        const QString path = dir.filePath(QStringLiteral("new.txt"));
        // The mask belongs to the whole process, so it is changed only around the save and put
        // back before the first check: a failing check returns at once and would leave it set for
        // later tests.
        const mode_t previous = ::umask(mode_t(mask));
        const SeenMessage seen = saveAs(program, path);
        ::umask(previous);
        QVERIFY(!seen.seen);
        // Mask 022 gives 0644, 077 gives 0600 and 002 gives 0664.
        QCOMPARE(int(statusOf(path).st_mode & 07777), 0666 & ~mask);
        // A new file belongs to the effective user, since there is no earlier owner to keep.
        QCOMPARE(statusOf(path).st_uid, geteuid());
    }

    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("throughALink");
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to a FIFO") << "fifo" << true;
        QTest::newRow("character device") << "device" << false;
        QTest::newRow("link to a character device") << "device" << true;
    }
    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, throughALink);
        QTemporaryDir dir;
        const QString node = dir.filePath(QStringLiteral("node.txt"));
        const QByteArray nodeName = QFile::encodeName(node);
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(nodeName.constData(), 0666), 0);
        } else if (::mknod(nodeName.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            QSKIP("making a device node (a copy of the null device) needs root; run as root for this row");
        }
        const QString link = dir.filePath(QStringLiteral("outline.txt"));
        // The link's text is relative, so it is looked up in the link's own folder.
        if (throughALink)
            QVERIFY(QFile::link(QStringLiteral("node.txt"), link));
        // Describes the node and not the link, in both kinds of row.
        const struct stat before = statusOf(node);
        const QStringList names = entries(dir.path());
        RunningProgram program;
        program.clickCanvasAt({5, 6});

        // Opening a FIFO for writing would wait for a reader for ever: this must come back.
        QCOMPARE(saveOver(program, throughALink ? link : node), failureBox(QStringLiteral("Error Saving File")));
        const struct stat after = statusOf(node);
        // Type, device number and inode must all stay as they were: a save that put a regular file
        // in the node's place would change the type and the inode.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QCOMPARE(after.st_ino, before.st_ino);
        // The link must not have been replaced by a file either.
        if (throughALink)
            QCOMPARE(linkText(link), QByteArray("node.txt"));
        QCOMPARE(entries(dir.path()), names);
        QCOMPARE(Outline.Vertices()[0].X, int16_t(5));
    }

    void savesTheFileALinkPointsAt_data()
    {
        QTest::addColumn<QStringList>("links"); // each "name>target", the first one saved to
        QTest::addColumn<QString>("file"); // where the contents end up
        QTest::newRow("link beside its file") << QStringList{"outline.txt>real.txt"} << "real.txt";
        QTest::newRow("relative link into another folder")
            << QStringList{"outline.txt>sub/real.txt"} << "sub/real.txt";
        QTest::newRow("relative link up and across")
            << QStringList{"sub/outline.txt>../other/real.txt"} << "other/real.txt";
        QTest::newRow("chain of two links")
            << QStringList{"outline.txt>hop", "hop>sub/real.txt"} << "sub/real.txt";
        QTest::newRow("dangling link: its file is made")
            << QStringList{"outline.txt>sub/new.txt"} << "sub/new.txt";
    }
    void savesTheFileALinkPointsAt()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("other")));
        // Only the row for the dangling link ends in new.txt. There the target is not made
        // beforehand, so the save has to create it.
        const bool dangling = file.endsWith(u"new.txt");
        if (!dangling)
            writeFile(dir.filePath(file), QByteArray(3000, 'x'));
        // A link's target is taken from the folder the link is in: sub/outline.txt with
        // ../other/real.txt leads to other/real.txt. The text is stored as given, so it can be
        // compared later.
        for (const QString &link : links) {
            const QStringList parts = link.split(u'>');
            QCOMPARE(::symlink(QFile::encodeName(parts[1]).constData(),
                               QFile::encodeName(dir.filePath(parts[0])).constData()), 0);
        }
        // The part before > in the first link, which is the end of the chain that the user would
        // pick.
        const QString saved = dir.filePath(links[0].section(u'>', 0, 0));
        RunningProgram program;
        program.clickCanvasAt({5, 6});

        QVERIFY(!saveOver(program, saved).seen);
        QCOMPARE(readFile(dir.filePath(file)), QByteArray(" 0 \r\n 5 \r\n 6 \r\n"));
        // statusOf() does not follow links, so the contents lie in a real file at the end of the
        // chain.
        QVERIFY(S_ISREG(statusOf(dir.filePath(file)).st_mode));
        // Every link of the chain must still be a link with its old text: replacing outline.txt
        // itself would have cut it off from its file.
        for (const QString &link : links) {
            const QStringList parts = link.split(u'>');
            QCOMPARE(linkText(dir.filePath(parts[0])), QFile::encodeName(parts[1]));
        }
        // Nothing else in the file's folder: no temporary file left.
        const QStringList names = entries(QFileInfo(dir.filePath(file)).absolutePath());
        // The folder may rightly hold links as well, so only names containing quorvane are looked
        // for instead of comparing the whole list.
        QCOMPARE(names.filter(QStringLiteral("quorvane")), QStringList());
    }

#endif

    void savesAFileWithALongNameAgainAndAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unnamedTemporaryFiles");
        // The letter takes two bytes in UTF-8, so 125 of them and the five bytes of "a.txt" make
        // 255 bytes in only 130 characters. Counting characters where bytes are meant would go
        // wrong here.
        const QString twoByteLetters = QString(125, QChar(0xe9)) + QStringLiteral("a.txt"); // 255 bytes
#ifdef QUORVANE_POSIX_SAVE_TESTS
        const std::initializer_list<bool> kinds = {true, false};
#else
        const std::initializer_list<bool> kinds = {true};
#endif
        for (bool unnamed : kinds) {
            const char *how = unnamed ? "" : ", without unnamed temporary files";
            // The ending adds four bytes to the letters: 245 + 4 = 249. Common file systems allow
            // 255 bytes for a name, so a temporary name made by adding to a name this long can
            // exceed the limit although the file's own name does not.
            QTest::addRow("249 bytes%s", how) << QString(245, u'n') + ".txt" << unnamed;
            QTest::addRow("250 bytes%s", how) << QString(246, u'n') + ".txt" << unnamed;
            QTest::addRow("255 bytes%s", how) << QString(251, u'n') + ".txt" << unnamed;
            QTest::addRow("255 bytes of two-byte letters%s", how) << twoByteLetters << unnamed;
        }
    }
    void savesAFileWithALongNameAgainAndAgain()
    {
        QFETCH(QString, name);
        QFETCH(bool, unnamedTemporaryFiles);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        RunningProgram program;
#ifdef QUORVANE_POSIX_SAVE_TESTS
        ScopedFault noFault({});
        setUnnamedTemporaryFiles(unnamedTemporaryFiles);
#else
        Q_UNUSED(unnamedTemporaryFiles);
#endif
        // No vertex is added between the clicks, so the second one moves vertex 0. The three saves
        // make the file, replace it with other contents, and replace it with the same contents.
        program.clickCanvasAt({5, 6});
        QVERIFY(!saveOver(program, path).seen);
        program.clickCanvasAt({7, 8});
        QVERIFY(!saveOver(program, path).seen);
        QVERIFY(!saveOver(program, path).seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 7 \r\n 8 \r\n"));
        // The only name left is the file's own, whatever temporary names the three saves used.
        QCOMPARE(entries(dir.path()), QStringList{name});
    }

    void fileDialogsStartFromTheirOwnLastChoice()
    {
        // Three separate folders, so that the folder a dialog starts in shows which earlier choice
        // it followed.
        QTemporaryDir pictures;
        QTemporaryDir outlines;
        QTemporaryDir morePictures;
        const QString sprite = writePicture(pictures.filePath(QStringLiteral("sprite.png")));
        const QByteArray artwork = readFile(sprite);
        RunningProgram program;
        QVERIFY(!clickAnsweringFileDialog(program.tools().cmdLoad, sprite).seen);
        program.clickCanvasAt({5, 6});

        // Enter at once, then Yes to any question, must not put the outline into the picture.
        DialogStart start;
        SeenMessage question;
        // Nothing has been saved yet, so the name box is empty, Enter has nothing to accept and
        // the dialog stays open.
        QVERIFY(saveWithEnter(program, start, question));
        QVERIFY(!question.seen);
        QCOMPARE(readFile(sprite), artwork);
        QVERIFY(start.openAfterEnter);
        QCOMPARE(start.name, QString());
        // With no save so far, the dialog starts in the folder of the loaded picture but does not
        // take over its name. The canonical path is compared because the temporary folder may be
        // reached through a link.
        QCOMPARE(start.folder, QDir(pictures.path()).canonicalPath());
        QCOMPARE(start.filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
        QCOMPARE(start.suffix, QStringLiteral("txt"));

        // Saved elsewhere, then another picture loaded: the save dialog offers the saved file.
        const QString outline = outlines.filePath(QStringLiteral("outline.txt"));
        QVERIFY(!saveAs(program, outline).seen);
        const QString second = writePicture(morePictures.filePath(QStringLiteral("second.png")));
        QVERIFY(!clickAnsweringFileDialog(program.tools().cmdLoad, second).seen);
        {
            // The block ends this answer before the next dialog is opened.
            ModalAnswer record = recordNextFileDialog(start, false);
            QTest::mouseClick(program.tools().cmdSave, Qt::LeftButton);
            QVERIFY(record.answered());
        }
        QCOMPARE(start.name, QStringLiteral("outline.txt"));
        QCOMPARE(start.folder, QDir(outlines.path()).canonicalPath());
        QCOMPARE(start.suffix, QStringLiteral("txt"));

        // The open dialog starts with the last picture, not the saved outline.
        {
            ModalAnswer record = recordNextFileDialog(start, false);
            QTest::mouseClick(program.tools().cmdLoad, Qt::LeftButton);
            QVERIFY(record.answered());
        }
        // The save in between must not have changed what the open dialog offers: picture and
        // outline are remembered apart.
        QCOMPARE(start.name, QStringLiteral("second.png"));
        QCOMPARE(start.folder, QDir(morePictures.path()).canonicalPath());
        QCOMPARE(start.filters, (QStringList{"Image Files (*.bmp)", "All Files (*)"}));
        QCOMPARE(start.suffix, QStringLiteral("bmp"));
        // Checked again at the end, after all the dialogs: neither the first picture nor the saved
        // outline was written to by a later step.
        QCOMPARE(readFile(sprite), artwork);
        QCOMPARE(readCollisionFile(readFile(outline)), (std::vector<int>{0, 5, 6}));
    }

    // An outline opened without the dialog (dropped, or named on the command line) is what the
    // save dialog offers next, never the picture nor an earlier save: Save and Enter save it
    // again, after the overwrite question. One that fails to open changes nothing.
    void theSaveDialogOffersTheOpenedOutline_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("dropped") << "drop";
        QTest::newRow("on the command line") << "command line";
        QTest::newRow("damaged: the last save still") << "damaged";
    }
    void theSaveDialogOffersTheOpenedOutline()
    {
        QFETCH(QString, how);
        QTemporaryDir pictures, outlines, earlier;
        RunningProgram program;
        const QString sprite = writePicture(pictures.filePath(QStringLiteral("sprite.png")));
        QVERIFY(!clickAnsweringFileDialog(program.tools().cmdLoad, sprite).seen);
        program.clickCanvasAt({5, 6});
        const QString saved = earlier.filePath(QStringLiteral("earlier.txt"));
        QVERIFY(!saveAs(program, saved).seen);
        const QString outline = outlines.filePath(QStringLiteral("level.txt"));
        QByteArray bytes = collisionFileText({{10, 11}, {12, 13}}, 1);
        // Cuts the last carriage return and line feed, so the final line is incomplete although
        // all the numbers are there.
        if (how == "damaged")
            bytes.chop(2);
        writeFile(outline, bytes);
        SeenMessage failure;
        {
            // Waits in the good rows too, so that a box which should not appear is closed and then
            // reported by the check on failure.seen.
            ModalAnswer box = closeNextMessage(failure);
            if (how == "command line") {
                CommandLineFiles({outline.toStdString()}).open(program.main());
            } else {
                QVERIFY(dropFiles(&program.main(), {5, 5}, {outline}));
                // Delivers the calls queued for the main window now, while the answer for a
                // failure box is still waiting.
                QCoreApplication::sendPostedEvents(&program.main(), QEvent::MetaCall);
            }
        }
        QCOMPARE(failure.seen, how == "damaged");
        // Opening the damaged file fails, so the dialog must go on offering the last save.
        const QString offered = how == "damaged" ? saved : outline;

        // Changes the outline, so that the file written next can be told from the one that was
        // opened.
        program.clickCanvasAt({7, 8});
        DialogStart start;
        SeenMessage question;
        QVERIFY(saveWithEnter(program, start, question));
        QCOMPARE(start.name, QFileInfo(offered).fileName());
        QCOMPARE(start.folder, QFileInfo(offered).dir().canonicalPath());
        // The offered file exists in each row, so Enter must bring up the overwrite question, and
        // the Yes then closes the dialog.
        QVERIFY(question.seen);
        QVERIFY(!start.openAfterEnter);
        // The opened outline has its last vertex current, so the click turns (12, 13) into (7, 8)
        // and leaves (10, 11). After the damaged file the outline still has its single vertex,
        // moved from (5, 6) to (7, 8).
        const std::vector<int> expected = how == "damaged" ? std::vector<int>{0, 7, 8}
                                                            : std::vector<int>{1, 10, 11, 7, 8};
        QCOMPARE(readCollisionFile(readFile(offered)), expected);
    }

    void theOpenDialogStartsInTheFolderOfTheLastSave()
    {
        QTemporaryDir outlines;
        RunningProgram program;
        program.clickCanvasAt({5, 6});
        QVERIFY(!saveAs(program, outlines.filePath(QStringLiteral("outline.txt"))).seen);
        DialogStart start;
        ModalAnswer record = recordNextFileDialog(start, false);
        QTest::mouseClick(program.tools().cmdLoad, Qt::LeftButton);
        QVERIFY(record.answered());
        // Only the folder is taken from the save. The outline's name is not offered, since it is
        // not a picture.
        QCOMPARE(start.name, QString());
        QCOMPARE(start.folder, QDir(outlines.path()).canonicalPath());
    }

    // The box says only the command's fixed message; the cause goes to the files log, and
    // only when the user turns it on.
    void theCauseOfAFailureGoesToTheFilesLog_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("turnedOn");
        for (bool turnedOn : {true, false}) {
            const char *how = turnedOn ? "log turned on" : "log left off";
            QTest::addRow("saving over a read-only file, %s", how) << true << turnedOn;
            QTest::addRow("loading a file that is no picture, %s", how) << false << turnedOn;
        }
    }
    void theCauseOfAFailureGoesToTheFilesLog()
    {
        QFETCH(bool, save);
        QFETCH(bool, turnedOn);
        QTemporaryDir dir;
        // Loading needs a name that suggests a picture, so that the contents and not the ending
        // cause the failure.
        const QString path = dir.filePath(save ? QStringLiteral("outline.txt") : QStringLiteral("notes.bmp"));
        writeFile(path, "no picture and no outline");
        // All write permissions are taken away, which is what makes this save fail; the text
        // itself does not matter for it.
        if (save)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
        RunningProgram program;
        program.clickCanvasAt({7, 8});
        SeenMessage seen;
        QStringList logged;
        {
            // The block limits the capture to this one command, and the lines are read while it is
            // still active.
            FilesLogCapture capture(turnedOn);
            seen = save ? saveOver(program, path) : clickAnsweringFileDialog(program.tools().cmdLoad, path);
            logged = FilesLogCapture::lines();
        }
        // Makes the file writable again before any check can return early, so that the temporary
        // folder can be removed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QString message = save ? QStringLiteral("Error Saving File") : QStringLiteral("Error opening File");
        // The box must be the same whether the log is on or off.
        QCOMPARE(seen, failureBox(message));
        if (!turnedOn) {
            QCOMPARE(logged, QStringList());
            return;
        }
        // One failure gives one line, not one for each layer it passes through.
        QCOMPARE(logged.size(), 1);
        if (save) {
            QVERIFY2(logged[0].startsWith(message + QStringLiteral(": ")) && logged[0].contains(QStringLiteral("outline.txt: the file is read-only")),
                     qPrintable(logged[0]));
        } else {
            // The file and the loader's own words, as saving gives them.
            QCOMPARE(logged[0], message + QStringLiteral(": %1: not a picture of a known format (error 481)").arg(path));
        }
    }

    void savesWithTheMainWindowClosed()
    {
        QTemporaryDir dir;
        RunningProgram program;
        program.clickCanvasAt({8, 9});
        // The save button is in the tools window, which must keep working with the outline after
        // the main window has gone.
        QVERIFY(program.main().close());
        const QString path = dir.filePath(QStringLiteral("closed.txt"));
        QVERIFY(!saveAs(program, path).seen);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 8 \r\n 9 \r\n"));
        // Saving must not bring the closed window back.
        QVERIFY(!program.main().isVisible());
    }
};

QUORVANE_TEST_MAIN(SaveTest)
#include "test_save.moc"
