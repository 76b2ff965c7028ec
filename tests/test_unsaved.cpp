// SPDX-License-Identifier: MIT
// The outline not yet saved, kept in a collision file of the session's own as the edits
// happen and at every way out of the program: its name, the files of other sessions left as
// they are and the newest 50 kept, the bytes Save Collision Info would write, removed once
// nothing is unsaved, and a failure to write it that never disturbs the editing.
#include "files/CollisionFile.h"
#include "files/UnsavedFiles.h"
#include "model/PolygonColVar.h"
#include "platform/EndSignals.h"
#include "platform/WindowsReservedNames.h"
#include "toolkit/PictureBox.h"
#include "ui/FileOpening.h"
#include "ui/UnsavedOutline.h"
#include "support/Bitmaps.h"
#include "support/FilesLog.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#ifdef Q_OS_UNIX
#include "support/FaultInjection.h"

#include <csignal>
#endif

#include <QDir>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace PolygonColVar;

namespace {

// Drives the program's own windows with clicks, keys, signals and file dialogs, then reads a
// folder on disk to see what UnsavedOutline left in it. A Session joins a temporary folder, a
// running program and the UnsavedOutline under test, and place() draws into the shared Outline
// through the real buttons and canvas. Sessions built with Soon wait for the pause after the
// edits, while those built with Never leave the writing to an explicit step, so a file that
// appears can be credited to that step. The naming tests need no session: they pass At, which
// reads 20270102-183012 in a name.
const QDateTime At(QDate(2027, 1, 2), QTime(18, 30, 12));
// Never reached in a test: only a way out writes.
constexpr int Never = 3600 * 1000;
// Soon, for the tests of what the pause after the edits writes.
constexpr int Soon = 20;

// Drawn by place(), the last vertex is the selected one, so a later click on the canvas moves
// index 2, {70, 90}.
const std::vector<Vertex> Triangle{{30, 40}, {120, 35}, {70, 90}};

// The second argument is the index of the last vertex, not the count: 2 for Triangle. The list
// must hold at least one vertex, as an empty one would give -1.
QByteArray outlineBytes(const std::vector<Vertex> &vertices)
{
    return collisionFileText(vertices, int16_t(vertices.size() - 1));
}

// An outline starts out with one vertex, so the first click places that one and a vertex is added
// before each later click. Triangle takes three canvas clicks and two presses of cmdAddVertex.
void place(RunningProgram &program, const std::vector<Vertex> &vertices)
{
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (i > 0)
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
        program.clickCanvasAt({vertices[i].X, vertices[i].Y});
    }
}

// Hidden files are listed too, so a temporary file left behind under a dotted name would make a
// comparison fail. Subfolders are left out, and a folder that does not exist gives an empty list,
// just like an empty one.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The one file in the folder holds these bytes.
bool holdsOnly(const QString &folder, const QByteArray &bytes)
{
    const QStringList files = filesIn(folder);
    // The count is checked first, so files[0] is not reached when the folder is empty.
    return files.size() == 1 && readFile(folder + u'/' + files[0]) == bytes;
}

// A shortcut goes to the active window, and the clicks before may have been on the tools window,
// so the main window is activated and waited for before the key is sent.
void pressInMainWindow(RunningProgram &program, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    frmMain &main = program.main();
    main.activateWindow();
    QTRY_VERIFY(main.isActiveWindow());
    QTest::keyClick(&main, key, modifiers);
}

// Records any message box, which none of this may show.
struct NoMessage {
    // Has to stay above answer: members are constructed in the order they are declared, and
    // closeNextMessage is handed a reference to this one.
    SeenMessage seen;
    ModalAnswer answer = closeNextMessage(seen);
};

// The program with its unsaved outline kept in a folder of the test's own.
struct Session {
    // With no folder given, one below dir is used. It is only a path here and is not created.
    // Files a test writes straight into dir, such as a picture, lie outside it and so are not
    // counted by filesIn. The name folder means the parameter in the initializers, hence
    // this->folder for the path really in use.
    explicit Session(int delayMs, const QString &folder = {})
        : folder(folder.isEmpty() ? dir.path() + QStringLiteral("/unsaved") : folder),
          unsaved(Outline, this->folder, [this] { return program.main().pictureFile(); }, delayMs)
    {
    }

    // The order of these members matters: folder takes its default from dir, and unsaved asks
    // program for the picture's name. Destruction runs the other way, so unsaved goes while the
    // program and the folder are still there.
    QTemporaryDir dir;
    RunningProgram program;
    const QString folder;
    UnsavedOutline unsaved;
};

// Signal is paired with a signal number from the data table; the other ways carry 0.
enum class WayOut { Exit, CtrlQ, BothWindowsClosed, Signal };

} // namespace

// Lets a WayOut travel in a test's data column. The macro has to stand outside any namespace,
// after the type is complete.
Q_DECLARE_METATYPE(WayOut)

class UnsavedTest : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        // The expected names spell out the rules: the last extension is dropped, blanks, inner
        // dots and forbidden characters become an underscore each, an empty stem becomes
        // "outline", and a first attempt gets no number.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("name");
        QTest::newRow("a picture") << "/art/hero.png" << 1 << "hero-20270102-183012.txt";
        QTest::newRow("another session's first") << "hero.png" << 2 << "hero-20270102-183012-2.txt";
        QTest::newRow("no picture") << "" << 1 << "outline-20270102-183012.txt";
        QTest::newRow("only an extension") << "/art/.png" << 1 << "outline-20270102-183012.txt";
        QTest::newRow("blanks and dots") << "/art/level 1.final.bmp" << 1 << "level_1_final-20270102-183012.txt";
#ifndef Q_OS_WIN // where such a name cannot be, and "a:" is a drive
        QTest::newRow("what Windows forbids") << "a:b*?\"<>|.png" << 1 << "a_b______-20270102-183012.txt";
#endif
        QTest::newRow("letters of any script") << QString::fromUtf8("héros精灵.png") << 1
                                               << QString::fromUtf8("héros精灵-20270102-183012.txt");
        // This character takes two 16-bit units in a QString, yet becomes a single underscore: it
        // is replaced as a whole, not unit by unit.
        QTest::newRow("a character beyond 16 bits") << QString::fromUtf8("\U0001F98Afox.png") << 1
                                                    << "_fox-20270102-183012.txt";
        // The stem may stay CON because the time follows it directly: "CON-20270102-183012" is not
        // the device's name. names() checks each result with windowsNameProblem.
        QTest::newRow("a device's name") << "CON.bmp" << 1 << "CON-20270102-183012.txt";
        // A stem of 100 characters is cut to 64, before the time is added.
        QTest::newRow("a long name") << QString(100, u'x') + ".png" << 1
                                     << QString(64, u'x') + "-20270102-183012.txt";
    }
    void names()
    {
        QFETCH(QString, picture);
        QFETCH(int, attempt);
        QFETCH(QString, name);
        const QString made = unsavedFileName(picture, At, attempt);
        QCOMPARE(made, name);
        QCOMPARE(windowsNameProblem(made), WindowsNameProblem::None);
    }

    void namesAnotherSessionHasAreLeftToIt()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/state/unsaved");
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/hero-20270102-183012.txt"), "another session's");
        const QString second = claimUnsavedFile(folder, QStringLiteral("hero.png"), At);
        // Same folder, picture and moment as the call before, yet -3 is expected: a claim has to
        // take its name on disk at once, or both calls would return -2.
        const QString third = claimUnsavedFile(folder, QStringLiteral("hero.png"), At);
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("hero-20270102-183012-2.txt"));
        QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("hero-20270102-183012-3.txt"));
        QCOMPARE(readFile(folder + QStringLiteral("/hero-20270102-183012.txt")), QByteArray("another session's"));
        // A folder that is not there yet is made, the user's own.
        const QString made = claimUnsavedFile(dir.path() + QStringLiteral("/new/unsaved"), QString(), At);
        QVERIFY(QFileInfo::exists(made));
#ifdef Q_OS_UNIX // Windows keeps a folder of the user's profile to the user by its own rights
        // Neither the group nor others may read the folder, since the outline is the user's own
        // work.
        QCOMPARE(QFile::permissions(QFileInfo(made).path()) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
#endif
    }

    // The files that are not the folder's own pattern stay, whatever their number.
    void theNewest50AreKept()
    {
        Session session(Soon);
        QVERIFY(QDir().mkpath(session.folder));
        QStringList old;
        // Sixty names an hour apart, so list order is age order. The attempt runs 1, 2, 3, 1 and
        // so on, which makes names ending in -2 and -3 count among the old files as well.
        for (int i = 0; i < 60; ++i) {
            const QDateTime at = At.addYears(-5).addSecs(i * 3600);
            const QString name = unsavedFileName(QStringLiteral("level.png"), at, i % 3 + 1);
            writeFile(session.folder + u'/' + name, "old");
            old.append(name);
        }
        // Each one misses the pattern in some way: no time at all, a further extension after .txt,
        // or a time of the wrong shape.
        const QStringList others{"notes.txt", "hero.txt", "hero-20200101-000000.txt.bak", "hero-2020-01-01.txt",
                                 ".hidden-20000101-000000.txt.swp"};
        for (const QString &name : others)
            writeFile(session.folder + u'/' + name, "someone else's");
        // A folder whose name does fit the pattern. Clearing out old files must pass over it, and
        // since filesIn lists no folders it is checked by itself at the end.
        QVERIFY(QDir().mkpath(session.folder + QStringLiteral("/folder-20000101-000000.txt")));

        place(session.program, Triangle);
        // holdsOnly cannot serve here among so many files, so the session's own path is read. It
        // is empty until a file has been claimed.
        QTRY_VERIFY(!session.unsaved.path().isEmpty() && readFile(session.unsaved.path()) == outlineBytes(Triangle));
        // The session's new file is one of the 50, so 49 old ones remain: 60 - 49 = 11 are dropped
        // from the front, the oldest, and indexes 11 to 59 stay.
        QStringList expected = old.mid(60 - 49) + others;
        expected.append(QFileInfo(session.unsaved.path()).fileName());
        expected.sort();
        QCOMPARE(filesIn(session.folder), expected);
        QVERIFY(QFileInfo(session.folder + QStringLiteral("/folder-20000101-000000.txt")).isDir());
    }

    // Nothing is written on an edit's own path: only once the event loop runs again after them.
    void aBurstOfEditsIsWrittenWhenTheyPause()
    {
        Session session(Soon);
        place(session.program, Triangle);
        QCOMPARE(filesIn(session.folder), QStringList());
        QTRY_VERIFY(holdsOnly(session.folder, outlineBytes(Triangle)));
        const QString first = session.unsaved.path();
        // No picture is open, so the stem is "outline". The time comes from the clock, so only its
        // shape can be checked.
        QCOMPARE(QFileInfo(first).fileName().contains(QRegularExpression("^outline-\\d{8}-\\d{6}\\.txt$")), true);

        session.program.clickCanvasAt({100, 100});
        std::vector<Vertex> moved = Triangle;
        moved[2] = {100, 100};
        QTRY_VERIFY(holdsOnly(session.folder, outlineBytes(moved)));
        // Later edits go to the file already claimed, so one session does not fill the folder with
        // a file for each pause.
        QCOMPARE(session.unsaved.path(), first);
    }

    // A dialog runs an event loop of its own: a crash in it loses no more than the pause.
    void aDialogOpenedRightAfterTheEditsHoldsNothingBack()
    {
        Session session(Soon);
        RunningProgram &program = session.program;
        place(program, Triangle);
        bool writtenMeanwhile = false;
        // The callback runs inside the dialog's own event loop, so the wait in it shows that the
        // pause can end while the dialog is open. Rejecting the dialog afterwards saves nothing.
        ModalAnswer answer(QFileDialog::staticMetaObject, [&](QWidget *dialog) {
            writtenMeanwhile = QTest::qWaitFor([&] { return holdsOnly(session.folder, outlineBytes(Triangle)); });
            static_cast<QFileDialog *>(dialog)->reject();
        });
        // Checked just before the dialog opens, so a file found by the callback must have been
        // written while it was open.
        QCOMPARE(filesIn(session.folder), QStringList());
        QTest::mouseClick(program.tools().cmdSave, Qt::LeftButton);
        QVERIFY(answer.answered());
        QVERIFY(writtenMeanwhile);
    }

    void everyWayOutWritesAtOnce_data()
    {
        QTest::addColumn<WayOut>("way");
        QTest::addColumn<int>("number");
        QTest::newRow("Exit") << WayOut::Exit << 0;
        QTest::newRow("Ctrl+Q") << WayOut::CtrlQ << 0;
        QTest::newRow("both windows closed") << WayOut::BothWindowsClosed << 0;
#ifdef Q_OS_UNIX
        QTest::newRow("SIGTERM") << WayOut::Signal << SIGTERM;
        QTest::newRow("SIGHUP") << WayOut::Signal << SIGHUP;
        QTest::newRow("SIGINT") << WayOut::Signal << SIGINT;
#endif
    }
    void everyWayOutWritesAtOnce()
    {
        QFETCH(WayOut, way);
        QFETCH(int, number);
        Q_UNUSED(number) // a signal's, where the system has them
        Session session(Never);
        RunningProgram &program = session.program;
        // The picture's name gives the kept file its stem, "hero", and 160 x 120 is large enough
        // for all of Triangle's points.
        const QString picture = writeFile(session.dir, QStringLiteral("hero.bmp"), bitmapFile(BitmapKind::Rgb24, {160, 120}));
        openPicture(program.main(), picture, &program.main());
        place(program, Triangle);
        const NoMessage none;
        // Filled for the signal rows alone, and declared out here so that it outlives the switch.
        std::optional<EndSignals> endSignals;
        switch (way) {
        case WayOut::Exit:
            QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
            break;
        case WayOut::CtrlQ:
            pressInMainWindow(program, Qt::Key_Q, Qt::ControlModifier);
            break;
        case WayOut::BothWindowsClosed:
            program.tools().close();
            program.main().close();
            break;
        case WayOut::Signal:
#ifdef Q_OS_UNIX
            // Has to be in place before the signal is raised: the default action of these signals
            // would end the test process itself.
            endSignals.emplace([] { Form::EndProgram(); });
            std::raise(number);
            // Waited for with the event loop running, where the other ways out are checked
            // straight after the switch.
            QTRY_VERIFY(program.ended());
#endif
            break;
        }
        QVERIFY(program.ended());
        // The delay is an hour, so the file can only have come from the way out itself.
        QVERIFY(holdsOnly(session.folder, outlineBytes(Triangle)));
        QVERIFY(QFileInfo(session.unsaved.path()).fileName().contains(QRegularExpression("^hero-\\d{8}-\\d{6}\\.txt$")));
        QVERIFY(!none.seen.seen);
    }

    // A vertex held in a drag is no edit yet: where it was is kept.
    void aDragHeldAtTheEndKeepsTheVertexWhereItWas()
    {
        Session session(Never);
        RunningProgram &program = session.program;
        place(program, Triangle);
        PictureBox *canvas = program.main().picMain;
        const QPoint from(Triangle[2].X, Triangle[2].Y);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand to report the left button as held during the move. No release follows, so
        // the drag is still going on when Exit is clicked.
        QMouseEvent move(QEvent::MouseMove, QPointF(150, 20), canvas->mapToGlobal(QPointF(150, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        // The shared Outline already shows the dragged position, so the file cannot simply be
        // written from what Outline holds at that moment.
        QCOMPARE(Outline.Vertices()[2], (Vertex{150, 20}));
        QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
        QVERIFY(holdsOnly(session.folder, outlineBytes(Triangle)));
    }

    // From an outline opened: what it was is what its file holds.
    void theFileGoesOnceNothingIsUnsaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "saved";
        QTest::newRow("undone back to what was opened") << "undone";
        QTest::newRow("emptied") << "emptied";
    }
    void theFileGoesOnceNothingIsUnsaved()
    {
        QFETCH(QString, how);
        Session session(Soon);
        RunningProgram &program = session.program;
        const QString opened = writeFile(session.dir, QStringLiteral("opened.txt"), outlineBytes(Triangle));
        QVERIFY(openOutline(opened, &program.main()));
        program.clickCanvasAt({100, 100});
        std::vector<Vertex> moved = Triangle;
        moved[2] = {100, 100};
        QTRY_VERIFY(holdsOnly(session.folder, outlineBytes(moved)));
        // Read before the save, because the save removes this file.
        const QByteArray kept = readFile(session.unsaved.path());
        if (how == "saved") {
            const QString saved = session.dir.path() + QStringLiteral("/level.txt");
            QCOMPARE(clickAnsweringFileDialog(program.tools().cmdSave, saved), SeenMessage());
            // The bytes Save Collision Info writes, and the file gone with the save itself.
            QCOMPARE(readFile(saved), kept);
            // Compared at once, without waiting: the removal belongs to the save and not to the
            // pause after it.
            QCOMPARE(filesIn(session.folder), QStringList());
        } else {
            if (how == "undone") {
                pressInMainWindow(program, Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(Outline.Vertices(), Triangle);
            } else {
                // One press for each of the three vertices. An emptied outline still has one
                // vertex, at its default value, and counts as nothing unsaved.
                for (size_t i = 0; i < Triangle.size(); ++i)
                    pressInMainWindow(program, Qt::Key_Delete);
                QCOMPARE(Outline.Vertices(), std::vector<Vertex>{Vertex{}});
            }
            QTRY_COMPARE(filesIn(session.folder), QStringList());
        }
        // Leaving must not bring the file back when there is nothing unsaved to write.
        QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
        QCOMPARE(filesIn(session.folder), QStringList());
    }

    // A saved outline edited again is unsaved again, in a file begun anew.
    void editsAfterASaveAreKeptAgain()
    {
        // Without a pause to write in, the file found at the end comes from Exit alone, and must
        // hold the edit made after the save.
        Session session(Never);
        RunningProgram &program = session.program;
        place(program, Triangle);
        QCOMPARE(clickAnsweringFileDialog(program.tools().cmdSave, session.dir.path() + QStringLiteral("/level.txt")),
                 SeenMessage());
        program.clickCanvasAt({100, 100});
        QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
        std::vector<Vertex> moved = Triangle;
        moved[2] = {100, 100};
        QVERIFY(holdsOnly(session.folder, outlineBytes(moved)));
    }

    // Opening an outline over unsaved edits replaces them without a question: their file stays.
    void anOutlineOpenedLeavesTheFileOfTheEditsItReplaced()
    {
        Session session(Soon);
        RunningProgram &program = session.program;
        place(program, Triangle);
        QTRY_VERIFY(holdsOnly(session.folder, outlineBytes(Triangle)));
        // Remembered now, because the session's path moves on to another file once the opened
        // outline is edited.
        const QString replaced = session.unsaved.path();
        const std::vector<Vertex> square{{10, 10}, {50, 10}, {50, 50}, {10, 50}};
        const QString file = writeFile(session.dir, QStringLiteral("square.txt"), outlineBytes(square));
        QVERIFY(openOutline(file, &program.main()));
        // The opened outline has no edits, so this write must neither add a file for it nor remove
        // that of the replaced edits.
        session.unsaved.writeNow();
        QCOMPARE(filesIn(session.folder), QStringList{QFileInfo(replaced).fileName()});

        program.clickCanvasAt({80, 80});
        std::vector<Vertex> edited = square;
        // The click moves the last vertex of the opened square, index 3, from {10, 50}.
        edited[3] = {80, 80};
        QTRY_COMPARE(filesIn(session.folder).size(), 2);
        QCOMPARE(readFile(replaced), outlineBytes(Triangle));
        QCOMPARE(readFile(session.unsaved.path()), outlineBytes(edited));
    }

    // The edits of the last second before an outline is opened over them are kept too.
    void anOutlineOpenedKeepsTheEditsNotYetWritten()
    {
        Session session(Never);
        RunningProgram &program = session.program;
        place(program, Triangle);
        QVERIFY(filesIn(session.folder).isEmpty());
        const QString file = writeFile(session.dir, QStringLiteral("square.txt"),
                                       outlineBytes({{10, 10}, {50, 10}, {50, 50}, {10, 50}}));
        // Opening is the only step here that can write: the pause is an hour long, and neither
        // writeNow nor a way out is used.
        QVERIFY(openOutline(file, &program.main()));
        QVERIFY(holdsOnly(session.folder, outlineBytes(Triangle)));
    }

    void aFailedWriteNeverDisturbsTheEditing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("writtenBefore");
        QTest::newRow("no folder can be made") << "folder" << false;
#ifdef Q_OS_UNIX
        QTest::newRow("disk full at the first write") << "full" << false;
        QTest::newRow("disk full after a write") << "full" << true;
#endif
    }
    void aFailedWriteNeverDisturbsTheEditing()
    {
        QFETCH(QString, fault);
        QFETCH(bool, writtenBefore);
        // Separate from the session's own dir, as the folder's path must be settled before the
        // session is built.
        QTemporaryDir dir;
        // Below a regular file, no folder can be made.
        const QString folder = fault == "folder" ? writeFile(dir, QStringLiteral("state"), "a file") + QStringLiteral("/unsaved")
                                                 : dir.path() + QStringLiteral("/unsaved");
        Session session(Never, folder);
        RunningProgram &program = session.program;
        const NoMessage none;
        FilesLogCapture log;
        std::vector<Vertex> expected{Triangle[0]};
        program.clickCanvasAt({expected[0].X, expected[0].Y});
        if (writtenBefore) {
            session.unsaved.writeNow();
            QVERIFY(holdsOnly(folder, outlineBytes(expected)));
        }
        // Made beforehand, so that what fails is the write and not a missing folder.
        if (fault == "full")
            QVERIFY(QDir().mkpath(folder));
        for (size_t i = 1; i < Triangle.size(); ++i) {
            QTest::mouseClick(program.tools().cmdAddVertex, Qt::LeftButton);
            program.clickCanvasAt({Triangle[i].X, Triangle[i].Y});
#ifdef Q_OS_UNIX
            // Lives for one turn of the loop, so the disk is full for both writes here and has
            // room again by the time Exit is clicked.
            std::optional<ScopedFault> full;
            if (fault == "full")
                full.emplace(Fault{FaultyCall::Write, folder, 0, ENOSPC, {}});
#endif
            session.unsaved.writeNow();
        }
        QCOMPARE(Outline.Vertices(), Triangle);
        // Two writes have failed in a row, yet one line is expected: a failure that goes on is not
        // logged each time.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines()[0].contains(folder), qPrintable(log.lines()[0]));
        if (fault == "folder")
            QVERIFY(!QFileInfo::exists(folder));
        else if (writtenBefore)
            // Through the safe save: what was kept stays until a write succeeds.
            QVERIFY(holdsOnly(folder, outlineBytes(expected)));
        else
            QCOMPARE(filesIn(folder), QStringList());

        // Tried again at the end, with no edit since.
        QTest::mouseClick(program.tools().cmdExit, Qt::LeftButton);
        // The full disk has room again, so the whole outline is kept now. The regular file still
        // stands in the folder's way, so that row fails a third time.
        if (fault != "folder")
            QVERIFY(holdsOnly(folder, outlineBytes(Triangle)));
        // Still the one line, even for the row whose last try failed as well.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(!none.seen.seen);
    }
};

// The .moc file included after this holds the meta-object code through which QTest finds the
// slots; a Q_OBJECT class defined in a .cpp file needs it there.
QUORVANE_TEST_MAIN(UnsavedTest)
#include "test_unsaved.moc"
