// SPDX-License-Identifier: MIT
// Seeded random sequences of user actions on the real widgets, each checked against a small
// reference model of the program: the vertex list, the selection, the selector's text, the
// tracked pointer, which boxes appear, and every saved file's bytes. Undo, redo and opening a
// dropped outline are among the actions: every undo must bring back exactly what the program
// showed before the edit, the overlay's pixels included, and every redo what it showed after.
// Zooming is one too: the level it reaches, the pixel the pointer tracks there, and a click,
// a right click's pick, a Shift+click's insert or a drag there, against the same model. So are the editing gestures and keys of the main window: a right click
// that picks a vertex, Delete, Insert, Shift+click, the arrows (a run of nudges one step) and
// a drag of the current vertex. So are Ctrl+T, on a dropped picture of one opaque rectangle
// (its four corners) or of none, and F7, against a check written here by pairs of edges.
// Each sequence ends as the program does, by Exit, Ctrl+Q or both windows closed, and the
// unsaved outline then written must hold the model's outline, or be gone where nothing
// differs from what was last saved or opened, or nothing is placed.
//
// QUORVANE_SEED=S replays one sequence, printing its actions; QUORVANE_SOAK_SECONDS=N runs
// sequences until N seconds have passed and counts the violations instead of stopping.
#include "model/PolygonColVar.h"
#include "toolkit/Application.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "toolkit/VScrollBar.h"
#include "support/EditingState.h"
#include "support/FileDrop.h"
#include "support/Modal.h"
#include "support/ReferenceNumbers.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/ContactsByPairs.h"
#include "support/TestMain.h"
#include "ui/UnsavedOutline.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>
#include <random>

using namespace PolygonColVar;

namespace {

// Without a soak time or a replay seed, seeds 1 to 30 run with 200 actions each, so a run that
// finds nothing performs 6000 actions.
constexpr int CiSequences = 30;
constexpr int ActionsPerSequence = 200;

// Kept at file scope because printTotals takes no arguments and runs outside any test object. The
// test function also reads sequences to decide when to stop.
struct Totals {
    long sequences = 0;
    long actions = 0;
    long violations = 0;
} totals;

// What the program should be, by the rules, written without the program's code.
struct Model {
    std::vector<std::pair<int, int>> vertices{{0, 0}};
    int last = 0;
    int current = 0;
    // The overlay shows vertices 0..drawn (none at start); their markers are what a right
    // click picks.
    int drawn = -1;
    // The vertex whose run of nudges the next nudge of it extends; -1 when none is open.
    int nudged = -1;
    // The canvas's picture: no picture is loaded, so the canvas's own size.
    static constexpr int PictureWidth = 305, PictureHeight = 193;

    // The edits that can be undone and those undone that can be redone, each with what the
    // program showed on either side of it.
    struct Edit {
        std::vector<std::pair<int, int>> vertices[2];
        int current[2];
        int drawn[2];
        EditingState seen[2];
    };
    static constexpr size_t HistorySteps = 1000;
    std::deque<Edit> undoable;
    std::vector<Edit> redoable;

    void edited(Edit edit)
    {
        redoable.clear();
        undoable.push_back(std::move(edit));
        if (undoable.size() > HistorySteps)
            undoable.pop_front();
    }
    // Back to one side of an edit; the selector then shows the selected vertex's number.
    void restore(const Edit &edit, int side)
    {
        vertices = edit.vertices[side];
        last = int(vertices.size()) - 1;
        current = edit.current[side];
        drawn = edit.drawn[side];
        nudged = -1;
        text = QString::number(current);
    }
    int mouseX = 0;
    int mouseY = 0;
    QString text = QStringLiteral("0");

    // A vertex at (0, 0) counts as unset, whether it was just added or placed there by a click.
    bool unset(int i) const { return vertices[i] == std::pair(0, 0); }

    // The dropped picture's opaque pixels: none dropped yet; an empty rectangle for a picture
    // with none.
    std::optional<QRect> sprite;

    // A problem of the outline: its first vertex, its kind in the order a check lists the
    // kinds (unset, repeated, too few distinct, edges meeting, off the picture), and the other
    // edge of a meeting.
    struct Problem {
        int vertex, kind;
        size_t other = 0; // the other edge of a meeting; the count of distinct vertices
    };
    // How F7 names a problem: the words, or for edges that meet, how the words begin (the
    // place where they meet follows).
    QString words(const Problem &p) const
    {
        const int n = int(vertices.size());
        const auto [x, y] = vertices[p.vertex];
        switch (p.kind) {
        case 0: return QStringLiteral("vertex %1 is at (0, 0), where a vertex not yet placed stays").arg(p.vertex);
        case 1: return QStringLiteral("vertices %1 and %2 are both at (%3, %4)").arg(p.vertex).arg((p.vertex + 1) % n).arg(x).arg(y);
        case 2: return QStringLiteral("only %1 distinct %2; an outline needs at least 3").arg(p.other).arg(p.other == 1 ? "vertex" : "vertices");
        case 3:
            return QStringLiteral("edges %1 (vertex %1 to %2) and %3 (vertex %3 to %4) ")
                .arg(p.vertex).arg((p.vertex + 1) % n).arg(p.other).arg((p.other + 1) % n);
        default:
            return QStringLiteral("vertex %1 at (%2, %3) lies outside the %4 x %5 picture")
                .arg(p.vertex).arg(x).arg(y).arg(PictureWidth).arg(PictureHeight);
        }
    }
    // Every problem, by first vertex; nullopt where more than 1000 pairs of edges meet, as F7
    // then lists only some of them.
    std::optional<std::vector<Problem>> problems() const
    {
        std::vector<Problem> found;
        const int n = int(vertices.size());
        for (int i = 0; i < n; ++i)
            if (unset(i))
                found.push_back({i, 0});
        for (int i = 0; n > 1 && i < n; ++i)
            if (vertices[i] == vertices[(i + 1) % n])
                found.push_back({i, 1});
        auto sorted = vertices;
        std::sort(sorted.begin(), sorted.end());
        const size_t distinct = size_t(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
        if (distinct < 3) {
            found.push_back({0, 2, distinct});
        } else {
            std::vector<quorvane::Vertex> outline;
            for (auto [x, y] : vertices)
                outline.push_back({int16_t(x), int16_t(y)});
            const quorvane::ContactSearch contacts = contactsByPairs(outline, 1000);
            if (!contacts.complete)
                return std::nullopt;
            for (const quorvane::EdgeContact &c : contacts.contacts)
                found.push_back({int(c.edge_a), 3, c.edge_b});
        }
        for (int i = 0; i < n; ++i)
            if (vertices[i].first < 0 || vertices[i].second < 0 || vertices[i].first >= PictureWidth
                || vertices[i].second >= PictureHeight)
                found.push_back({i, 4});
        std::stable_sort(found.begin(), found.end(), [](const Problem &a, const Problem &b) {
            if (a.vertex != b.vertex)
                return a.vertex < b.vertex;
            return a.kind != b.kind ? a.kind < b.kind : a.other < b.other;
        });
        return found;
    }
    // The problem F7 showed last and the vertices it was found in: the next F7 goes on from it
    // while they and the current vertex are as they were.
    std::optional<std::pair<size_t, std::vector<std::pair<int, int>>>> shownProblem;
    // What the last save wrote, or the last outline opened; the start's one unset vertex.
    std::vector<std::pair<int, int>> saved{{0, 0}};
    bool unsaved() const
    {
        return vertices != saved && std::any_of(vertices.begin(), vertices.end(), [](auto v) { return v != std::pair(0, 0); });
    }

    // The selector after its text has become `typed` by a user edit.
    void textEdited(const QString &typed)
    {
        if (typed == text)
            return; // no change, no notification
        // An emptied box stays empty and leaves the selection alone, so text and current may
        // disagree until a later action writes the number again.
        text = typed;
        if (typed.isEmpty())
            return;
        // The number is clamped to 0..last. With last 4, a text read as 9 selects 4 and the box
        // becomes "4". With 2 already selected, a text read as 2 stays exactly as typed, since
        // neither the index nor the number was changed.
        const qint64 number = referenceLenientFloor(typed);
        const int index = int(std::clamp<qint64>(number, 0, last));
        if (index != current || number != index)
            text = QString::number(index);
        current = index;
    }

    // The text is rewritten only when the selection moves. Pressing End with the last vertex
    // already selected therefore leaves an emptied or odd text as it is.
    void select(int index)
    {
        if (index != current)
            text = QString::number(index);
        current = index;
    }

    // The first line is the index of the last vertex, not the count. Each number has a minus or a
    // space in front and a space and CR LF behind, so the single vertex (3, -4) gives " 0 \r\n", "
    // 3 \r\n" and "-4 \r\n". save() compares files with these bytes, and historyStep() writes them
    // to make the files it drops.
    QByteArray fileBytes() const
    {
        QByteArray bytes;
        const auto line = [&bytes](int v) {
            bytes += (v < 0 ? "-" : " ") + QByteArray::number(std::abs(v)) + " \r\n";
        };
        line(last);
        for (auto [x, y] : vertices) {
            line(x);
            line(y);
        }
        return bytes;
    }
};

class Sequence
{
public:
    Sequence(quint32 seed, bool verbose) : random_(seed), verbose_(verbose) {}

    // The first violation, if any.
    std::optional<QString> run(int actions)
    {
        RunningProgram program;
        program_ = &program;
        // Written only as the program ends: what the end writes is what is checked.
        UnsavedOutline unsaved(Outline, folder_.filePath(QStringLiteral("unsaved")), [] { return QString(); },
                               std::numeric_limits<int>::max());
        for (action_ = 0; action_ < actions; ++action_) {
            step();
            ++totals.actions;
            if (auto violation = check())
                return QStringLiteral("action %1 (%2): %3").arg(action_).arg(last_, *violation);
        }
        end();
        const QByteArray kept = unsaved.path().isEmpty() ? QByteArray("<none>") : readFile(unsaved.path());
        const QByteArray expected = model_.unsaved() ? model_.fileBytes() : QByteArray("<none>");
        if (!program.ended() || kept != expected)
            return QStringLiteral("the end (%1): the program %2, the unsaved file holds %3 but should hold %4")
                .arg(last_, program.ended() ? "ended" : "goes on", QString::fromLatin1(kept.toHex()),
                     QString::fromLatin1(expected.toHex()));
        return std::nullopt;
    }

private:
    // Gives 0 to below - 1, so below must be at least 1. Every random choice draws from the one
    // generator through here, so adding, removing or reordering a draw changes what a given seed
    // replays.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    void log(const QString &what)
    {
        // Kept even when nothing is printed, since run() names the action in its violation text.
        last_ = what;
        if (verbose_)
            std::printf("%4d %s\n", action_, qPrintable(what));
    }

    QString randomText()
    {
        static const QStringList garbage{"abc", "-", "+", ".", "-.", " ", "\t", "1e3", "0x10",
                                         "1 2", "2.9", "-0.5", "04", "12abc", "99999999999",
                                         "-99999999999", "32768", "65539", "\u0663", "\uff11",
                                         "\u0661\u0662", "1.2.3", "--1", "+-2", "\u00e9"};
        switch (pick(4)) {
        // Whole numbers run up to two past the last vertex: with last 4, from 0 to 6. This covers
        // valid choices as well as ones that must be clamped.
        case 0:
            return QString::number(pick(model_.last + 3));
        case 1:
            return QString::number(pick(model_.last + 2)) + "." + QString::number(pick(1000));
        case 2:
            return garbage[pick(int(garbage.size()))];
        default: {
            QString text;
            // Zero to five characters, so the text can be empty. Seven in ten come from the 15
            // characters of numbers and near-numbers, the rest from otherCharacter().
            for (int n = pick(6); n > 0; --n)
                text += QChar(char16_t(chance(70) ? u"0123456789.- +x"[pick(15)] : otherCharacter()));
            return text;
        }
        }
    }

    // Latin letters and signs, and the digits of other scripts, which are no digits here.
    char16_t otherCharacter()
    {
        switch (pick(3)) {
        case 0: return char16_t(0x660 + pick(10)); // Arabic-Indic
        case 1: return char16_t(0xff10 + pick(10)); // fullwidth
        // The two ranges are 0x21 to 0x7e and 0xa1 to 0x24e, which leave out the control
        // characters between them.
        default: return char16_t(chance(50) ? 0x21 + pick(0x5e) : 0xa1 + pick(0x1ae)); // printable
        }
    }

    // Typed keys carrying text, as a keyboard layout delivers them; QTest's own key clicks
    // take ASCII only.
    static void type(QWidget *box, const QString &text)
    {
        // The key code is 0, so the character travels in the event's text alone. The events go
        // straight to the box, whichever widget has the focus.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
    }

    // One of the ways out that a user takes.
    void end()
    {
        switch (pick(3)) {
        case 0:
            log(QStringLiteral("Exit"));
            QTest::mouseClick(program_->tools().cmdExit, Qt::LeftButton);
            break;
        case 1:
            log(QStringLiteral("Ctrl+Q in the main window"));
            program_->main().activateWindow();
            if (!QTest::qWaitFor([this] { return program_->main().isActiveWindow(); }))
                messageViolation_ = QStringLiteral("the main window did not become active");
            QTest::keyClick(&program_->main(), Qt::Key_Q, Qt::ControlModifier);
            break;
        default:
            log(QStringLiteral("both windows closed"));
            program_->tools().close();
            program_->main().close();
            break;
        }
    }

    // What a box said during the action, against what the model expects.
    void expectMessage(const SeenMessage &seen, const QString &expected)
    {
        // An empty expected text means that no box may appear. A missing box, an unwanted one and
        // one with other words all count as violations.
        if (seen.seen != !expected.isEmpty() || (seen.seen && seen.text != expected))
            messageViolation_ = QStringLiteral("box \"%1\", expected \"%2\"").arg(seen.seen ? seen.text : "none", expected);
    }

    void step()
    {
        frmTools &tools = program_->tools();
        PictureBox *canvas = program_->main().picMain;
        QLineEdit *box = tools.txtVertices;
        SeenMessage seen;
        QString expected;
        {
            ModalAnswer anyBox = closeNextMessage(seen);
            const int roll = pick(100);
            if (chance(12)) {
                historyStep(expected);
            } else if (chance(15)) {
                editStep();
            } else if (chance(5)) {
                traceOrCheckStep(expected);
            } else if (roll < 25) {
                const double x = pickCoordinate(canvas->width()), y = pickCoordinate(canvas->height());
                log(QStringLiteral("move to %1, %2").arg(x).arg(y));
                QMouseEvent move(QEvent::MouseMove, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)),
                                 Qt::NoButton, chance(20) ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(canvas, &move);
                model_.mouseX = referenceTrackedCoordinate(float(x));
                model_.mouseY = referenceTrackedCoordinate(float(y));
            } else if (roll < 45) {
                const bool quickPair = chance(15);
                log(quickPair ? QStringLiteral("quick pair of clicks") : QStringLiteral("click"));
                const QPoint at(1 + pick(canvas->width() - 2), 1 + pick(canvas->height() - 2));
                const bool moves = model_.vertices[model_.current] != std::pair(model_.mouseX, model_.mouseY);
                Model::Edit edit = beforeEdit();
                QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
                model_.vertices[model_.current] = {model_.mouseX, model_.mouseY};
                model_.drawn = model_.last;
                model_.nudged = -1;
                if (moves)
                    afterEdit(std::move(edit));
                // The second click of a pair places the vertex where it already is: no edit.
                if (quickPair) {
                    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
                    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
                }
            } else if (roll < 58) {
                log(QStringLiteral("Add New Vertex"));
                const bool refused = model_.unset(model_.last);
                Model::Edit edit = beforeEdit();
                if (refused) {
                    expected = QStringLiteral("Please set current vertex by clicking on the image before adding a new one.");
                } else {
                    model_.vertices.emplace_back(0, 0);
                    model_.last = model_.current = int(model_.vertices.size()) - 1;
                    model_.text = QString::number(model_.last);
                    model_.nudged = -1;
                }
                QTest::mouseClick(tools.cmdAddVertex, Qt::LeftButton);
                if (!refused)
                    afterEdit(std::move(edit));
            } else if (roll < 70) {
                const QString text = randomText();
                log(QStringLiteral("paste \"%1\"").arg(text));
                QApplication::clipboard()->setText(text);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                model_.textEdited(text.isEmpty() ? QString() : text);
            } else if (roll < 78) {
                QString typed = randomText().left(1);
                if (!typed.isEmpty() && !typed[0].isPrint())
                    typed = QStringLiteral("x"); // a key types printable text only
                log(QStringLiteral("type \"%1\" at the end").arg(typed));
                QTest::keyClick(box, Qt::Key_End);
                type(box, typed);
                model_.textEdited(model_.text + typed);
            } else if (roll < 84) {
                const bool all = chance(30);
                log(all ? QStringLiteral("delete the whole text") : QStringLiteral("backspace at the end"));
                if (all) {
                    box->selectAll();
                    QTest::keyClick(box, Qt::Key_Delete);
                } else {
                    QTest::keyClick(box, Qt::Key_End);
                    QTest::keyClick(box, Qt::Key_Backspace);
                }
                model_.textEdited(all ? QString() : model_.text.left(model_.text.size() - 1));
            } else if (roll < 90) {
                zoomStep();
            } else if (roll < 96) {
                scrollBarStep(tools.sclVerticeNum);
            } else {
                save(seen, expected);
            }
        }
        expectMessage(seen, expected);
    }

    Model::Edit beforeEdit()
    {
        Model::Edit edit;
        edit.vertices[0] = model_.vertices;
        edit.current[0] = model_.current;
        edit.drawn[0] = model_.drawn;
        edit.seen[0] = editingState(*program_);
        return edit;
    }

    void afterEdit(Model::Edit edit)
    {
        edit.vertices[1] = model_.vertices;
        edit.current[1] = model_.current;
        edit.drawn[1] = model_.drawn;
        edit.seen[1] = editingState(*program_);
        model_.edited(std::move(edit));
    }

    // Undo or redo from the keyboard of either window, or an outline dropped on one of them.
    void historyStep(QString &expected)
    {
        QWidget *windows[] = {&program_->main(), &program_->tools()};
        QWidget *window = windows[pick(2)];
        const int roll = pick(100);
        if (roll < 80) {
            const bool undo = roll < 50;
            log(QStringLiteral("%1 in the %2").arg(undo ? "undo" : "redo", window == windows[0] ? "main window" : "tool window"));
            // Keys go to the active window, to its focus, the text box perhaps.
            window->activateWindow();
            if (!QTest::qWaitFor([window] { return window->isActiveWindow(); }))
                messageViolation_ = QStringLiteral("the window did not become active");
            QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(focus, Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            if (undo && !model_.undoable.empty()) {
                Model::Edit edit = std::move(model_.undoable.back());
                model_.undoable.pop_back();
                model_.restore(edit, 0);
                expectSeen(edit.seen[0]);
                model_.redoable.push_back(std::move(edit));
            } else if (!undo && !model_.redoable.empty()) {
                Model::Edit edit = std::move(model_.redoable.back());
                model_.redoable.pop_back();
                model_.restore(edit, 1);
                expectSeen(edit.seen[1]);
                model_.undoable.push_back(std::move(edit));
            }
            return;
        }
        const bool damaged = roll >= 95;
        std::vector<std::pair<int, int>> outline(1 + pick(chance(10) ? 300 : 8));
        for (auto &[x, y] : outline)
            x = pick(400) - 50, y = pick(300) - 50;
        Model opened;
        opened.vertices = outline;
        opened.last = int(outline.size()) - 1;
        QByteArray bytes = opened.fileBytes();
        if (damaged)
            bytes.chop(1 + pick(4));
        const QString path = folder_.filePath(QStringLiteral("open-%1.txt").arg(action_));
        writeFile(path, bytes);
        log(QStringLiteral("drop %1 outline of %2 vertices on the %3").arg(damaged ? "a damaged" : "an")
                .arg(outline.size()).arg(window == windows[0] ? "main window" : "tool window"));
        Model::Edit edit = beforeEdit();
        if (!dropFiles(window, {3, 3}, {path})) {
            messageViolation_ = QStringLiteral("the drop was refused");
            return;
        }
        // The file opens once the drop has been answered: now, with its message box if any.
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        if (damaged) {
            expected = QStringLiteral("Error opening File");
            return;
        }
        model_.vertices = outline;
        model_.saved = outline;
        model_.last = model_.current = model_.drawn = opened.last;
        model_.text = QString::number(model_.last);
        model_.nudged = -1;
        afterEdit(std::move(edit));
    }

    // The editing gestures on the canvas at 1:1 and the main window's editing keys.
    void editStep()
    {
        switch (pick(6)) {
        case 0: pickStep(); break;
        case 1: deleteStep(); break;
        case 2: insertKeyStep(); break;
        case 3: shiftClickStep(); break;
        case 4: nudgeStep(); break;
        default: dragStep(); break;
        }
    }

    // Ctrl+T, after dropping a picture perhaps, or F7, in either window.
    void traceOrCheckStep(QString &expected)
    {
        QWidget *windows[] = {&program_->main(), &program_->tools()};
        QWidget *window = windows[pick(2)];
        const QString where = window == windows[0] ? QStringLiteral("main window") : QStringLiteral("tool window");
        if (chance(50)) {
            checkStep(window, where);
            return;
        }
        if (chance(50))
            dropSprite(window, where);
        log(QStringLiteral("Ctrl+T in the %1").arg(where));
        Model::Edit edit = beforeEdit();
        pressIn(window, Qt::Key_T, Qt::ControlModifier);
        if (!model_.sprite) {
            expected = QStringLiteral("No picture is loaded: load one with Load Image, then trace it.");
            return;
        }
        const QRect r = *model_.sprite;
        if (r.isEmpty()) {
            expected = QStringLiteral("No pixel is opaque, so there is nothing to trace.");
            return;
        }
        // Clockwise from the top-left, at the corners of the pixel grid.
        model_.vertices = {{r.left(), r.top()}, {r.right() + 1, r.top()}, {r.right() + 1, r.bottom() + 1},
                           {r.left(), r.bottom() + 1}};
        model_.last = model_.current = model_.drawn = 3;
        model_.text = QStringLiteral("3");
        model_.nudged = -1;
        afterEdit(std::move(edit));
    }

    // A picture of the canvas's size, so that the canvas stays as it was, with one opaque
    // rectangle clear of the picture's top-left pixel and of its edges (a corner on the right
    // or bottom edge would lie off the picture), or none.
    void dropSprite(QWidget *window, const QString &where)
    {
        QImage picture(Model::PictureWidth, Model::PictureHeight, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QRect sprite;
        if (chance(85)) {
            // At least 3 pixels a side: a thinner one is within the trace's 1 pixel of a triangle.
            const int left = 1 + pick(Model::PictureWidth - 5), top = 1 + pick(Model::PictureHeight - 5);
            sprite = QRect(left, top, 3 + pick(Model::PictureWidth - 4 - left), 3 + pick(Model::PictureHeight - 4 - top));
            QPainter(&picture).fillRect(sprite, Qt::black);
        }
        const QString path = folder_.filePath(QStringLiteral("sprite-%1.png").arg(action_));
        picture.save(path, "PNG");
        log(QStringLiteral("drop a picture of %1 on the %2").arg(sprite.isEmpty() ? QStringLiteral("nothing opaque")
            : QStringLiteral("%1x%2 at %3, %4").arg(sprite.width()).arg(sprite.height()).arg(sprite.left()).arg(sprite.top()), where));
        if (!dropFiles(window, {3, 3}, {path})) {
            messageViolation_ = QStringLiteral("the drop was refused");
            return;
        }
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        model_.sprite = sprite;
    }

    // F7: the first vertex of the next problem after the current vertex, or after the one
    // shown last while nothing has changed.
    void checkStep(QWidget *window, const QString &where)
    {
        log(QStringLiteral("F7 in the %1").arg(where));
        pressIn(window, Qt::Key_F7);
        const QLabel *note = program_->main().findChild<QLabel *>(QStringLiteral("problemNote"));
        const std::optional<std::vector<Model::Problem>> problems = model_.problems();
        if (!problems) {
            // Which of the pairs the sweep lists first is its own: the program's choice stands.
            model_.shownProblem.reset();
            model_.current = Outline.CurrentVertex();
            model_.text = QString::number(model_.current);
            return;
        }
        if (problems->empty()) {
            model_.shownProblem.reset();
            if (!note->isVisible() || note->text() != QLatin1String("No problems found"))
                messageViolation_ = QStringLiteral("F7 did not say \"No problems found\"");
            return;
        }
        size_t next;
        const auto &shown = model_.shownProblem;
        if (shown && shown->second == model_.vertices && (*problems)[shown->first].vertex == model_.current) {
            next = (shown->first + 1) % problems->size();
        } else {
            next = 0;
            while (next < problems->size() && (*problems)[next].vertex <= model_.current)
                ++next;
            next %= problems->size();
        }
        const Model::Problem &problem = (*problems)[next];
        const QString words = model_.words(problem);
        if (!note->isVisible() || (problem.kind == 3 ? !note->text().startsWith(words) : note->text() != words))
            messageViolation_ = QStringLiteral("F7 said \"%1\", expected \"%2\"").arg(note->text(), words);
        model_.shownProblem = std::pair(next, model_.vertices);
        model_.current = problem.vertex;
        model_.text = QString::number(model_.current);
    }

    void pressIn(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        window->activateWindow();
        if (!QTest::qWaitFor([window] { return window->isActiveWindow(); }))
            messageViolation_ = QStringLiteral("the window did not become active");
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
    }

    void moveTo(QPoint at, Qt::MouseButtons held = Qt::NoButton)
    {
        PictureBox *canvas = program_->main().picMain;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        model_.mouseX = at.x();
        model_.mouseY = at.y();
    }

    QPoint anywhereOnCanvas()
    {
        PictureBox *canvas = program_->main().picMain;
        return {1 + pick(canvas->width() - 2), 1 + pick(canvas->height() - 2)};
    }

    bool onCanvas(QPoint at) const { return program_->main().picMain->rect().contains(at); }

    void pressInMainWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        frmMain &main = program_->main();
        main.activateWindow();
        if (!QTest::qWaitFor([&main] { return main.isActiveWindow(); }))
            messageViolation_ = QStringLiteral("the main window did not become active");
        QTest::keyClick(main.focusWidget() ? main.focusWidget() : &main, key, modifiers);
    }

    // A right click near a vertex: the nearest drawn marker within its radius and 3 pixels
    // more becomes current, the lower number on a tie; none near, nothing happens.
    void pickStep()
    {
        const auto [vx, vy] = model_.vertices[pick(model_.last + 1)];
        QPoint at(vx + pick(15) - 7, vy + pick(15) - 7);
        if (!onCanvas(at))
            at = anywhereOnCanvas();
        log(QStringLiteral("right click at %1, %2").arg(at.x()).arg(at.y()));
        moveTo(at);
        QTest::mouseClick(program_->main().picMain, Qt::RightButton, Qt::NoModifier, at);
        int nearest = -1, best = 37;
        for (int i = 0; i <= model_.drawn; ++i) {
            const int dx = model_.vertices[i].first - at.x(), dy = model_.vertices[i].second - at.y();
            if (dx * dx + dy * dy < best)
                best = dx * dx + dy * dy, nearest = i;
        }
        if (nearest >= 0) {
            model_.current = nearest;
            model_.text = QString::number(nearest);
        }
    }

    // Delete: the current vertex goes, the one after it (or the new last one) is current; the
    // only one left is set back to not placed and drawn no more.
    void deleteStep()
    {
        log(QStringLiteral("Delete"));
        Model::Edit edit = beforeEdit();
        pressInMainWindow(Qt::Key_Delete);
        model_.nudged = -1;
        if (model_.last == 0) {
            if (model_.unset(0) && model_.drawn < 0)
                return;
            model_.vertices[0] = {0, 0};
            model_.drawn = -1;
        } else {
            const int gone = model_.current;
            model_.vertices.erase(model_.vertices.begin() + gone);
            --model_.last;
            model_.current = std::min(gone, model_.last);
            if (model_.drawn >= gone)
                --model_.drawn;
            model_.text = QString::number(model_.current);
        }
        afterEdit(std::move(edit));
    }

    void insertIntoModel(int index, std::pair<int, int> vertex)
    {
        model_.vertices.insert(model_.vertices.begin() + index, vertex);
        model_.last = int(model_.vertices.size()) - 1;
        model_.current = index;
        model_.drawn = model_.last;
        model_.nudged = -1;
        model_.text = QString::number(index);
    }

    void insertAt(int index, std::pair<int, int> vertex, Model::Edit edit)
    {
        insertIntoModel(index, vertex);
        afterEdit(std::move(edit));
    }

    // Insert: after the current vertex, at the middle of its edge to the next, halves down.
    void insertKeyStep()
    {
        log(QStringLiteral("Insert"));
        Model::Edit edit = beforeEdit();
        pressInMainWindow(Qt::Key_Insert);
        const auto [ax, ay] = model_.vertices[model_.current];
        const auto [bx, by] = model_.vertices[model_.current < model_.last ? model_.current + 1 : 0];
        const auto middle = [](int a, int b) { return int(std::floor((a + b) / 2.0)); };
        insertAt(model_.current + 1, {middle(ax, bx), middle(ay, by)}, std::move(edit));
    }

    // Shift+click: a new vertex at the pixel clicked, into the edge nearest to it (the closing
    // one included), the lower number on a tie.
    void shiftClickStep()
    {
        const QPoint at = anywhereOnCanvas();
        log(QStringLiteral("Shift+click at %1, %2").arg(at.x()).arg(at.y()));
        moveTo(at);
        Model::Edit edit = beforeEdit();
        QTest::mouseClick(program_->main().picMain, Qt::LeftButton, Qt::ShiftModifier, at);
        insertAt(nearestEdgeTo(at) + 1, {at.x(), at.y()}, std::move(edit));
    }

    // The edge of the model's outline nearest to a picture pixel, the lower number on a tie.
    int nearestEdgeTo(QPoint at) const
    {
        int nearest = 0;
        double best = -1;
        for (int i = 0; i <= model_.last; ++i) {
            const auto [ax, ay] = model_.vertices[i];
            const auto [bx, by] = model_.vertices[i < model_.last ? i + 1 : 0];
            // The distance to the nearest point of the edge, found from either end.
            const double length = std::hypot(bx - ax, by - ay);
            double d;
            if ((at.x() - ax) * (bx - ax) + (at.y() - ay) * (by - ay) <= 0 || length == 0)
                d = std::hypot(at.x() - ax, at.y() - ay);
            else if ((at.x() - bx) * (ax - bx) + (at.y() - by) * (ay - by) <= 0)
                d = std::hypot(at.x() - bx, at.y() - by);
            else
                d = std::abs((bx - ax) * (ay - at.y()) - (ax - at.x()) * (by - ay)) / length;
            if (best < 0 || d < best - 1e-9)
                best = d, nearest = i;
        }
        return nearest;
    }

    // A few arrow keys: one picture pixel each, ten with Shift, never out of the picture (a
    // vertex outside only comes nearer); a run of them on one vertex is one step.
    void nudgeStep()
    {
        const struct {
            Qt::Key key;
            int dx, dy;
            const char *name;
        } arrows[] = {{Qt::Key_Left, -1, 0, "Left"}, {Qt::Key_Right, 1, 0, "Right"},
                      {Qt::Key_Up, 0, -1, "Up"}, {Qt::Key_Down, 0, 1, "Down"}};
        for (int n = 1 + pick(4); n > 0; --n) {
            const auto &arrow = arrows[pick(4)];
            const bool shift = chance(30);
            log(QStringLiteral("%1%2").arg(shift ? "Shift+" : "", arrow.name));
            const auto nudged = [](int from, int by, int length) {
                return by > 0 ? std::max(from, std::min(from + by, length - 1)) : std::min(from, std::max(from + by, 0));
            };
            const int step = shift ? 10 : 1;
            auto &vertex = model_.vertices[model_.current];
            const std::pair to(nudged(vertex.first, arrow.dx * step, Model::PictureWidth),
                               nudged(vertex.second, arrow.dy * step, Model::PictureHeight));
            const bool extends = model_.nudged == model_.current && to != vertex;
            Model::Edit edit;
            if (extends) {
                edit = std::move(model_.undoable.back());
                model_.undoable.pop_back();
            } else {
                edit = beforeEdit();
            }
            pressInMainWindow(arrow.key, shift ? Qt::ShiftModifier : Qt::NoModifier);
            if (to == vertex)
                continue;
            vertex = to;
            if (extends && model_.vertices == edit.vertices[0]) {
                // Back where the run began: no step is left of it.
                model_.drawn = edit.drawn[0];
                model_.redoable.clear();
                model_.nudged = -1;
                continue;
            }
            model_.drawn = model_.last;
            afterEdit(std::move(edit));
            model_.nudged = model_.current;
        }
    }

    // A press on the current vertex's drawn marker drags it, shown where the pointer is while
    // held; the release on the canvas places it as a click does, off the canvas it goes back.
    // A press elsewhere drags nothing, and its release is a click.
    void dragStep()
    {
        const auto [vx, vy] = model_.vertices[model_.current];
        const QPoint marker(vx + pick(5) - 2, vy + pick(5) - 2);
        const bool onMarker = model_.current <= model_.drawn && onCanvas(marker) && chance(80);
        const QPoint press = onMarker ? marker : anywhereOnCanvas();
        const bool dragging = model_.current <= model_.drawn && std::hypot(press.x() - vx, press.y() - vy) <= 6.0;
        const bool letGoOff = chance(15);
        log(QStringLiteral("press at %1, %2 and move%3").arg(press.x()).arg(press.y()).arg(letGoOff ? ", let go off the canvas" : ""));
        PictureBox *canvas = program_->main().picMain;
        moveTo(press);
        Model::Edit edit = beforeEdit();
        const size_t steps = Outline.history().steps();
        const std::pair<int, int> from = model_.vertices[model_.current];
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, press);
        for (int n = 1 + pick(3); n > 0; --n) {
            moveTo(n == 1 && letGoOff ? QPoint(-1 - pick(20), pick(canvas->height())) : anywhereOnCanvas(), Qt::LeftButton);
            const Vertex shown = Outline.Vertices()[size_t(model_.current)];
            const std::pair<int, int> expected = dragging ? std::pair(model_.mouseX, model_.mouseY) : from;
            if (std::pair<int, int>(shown.X, shown.Y) != expected || Outline.history().steps() != steps)
                messageViolation_ = QStringLiteral("while held the vertex is at (%1, %2), %3 steps").arg(shown.X).arg(shown.Y)
                                        .arg(Outline.history().steps());
        }
        if (dragging)
            model_.nudged = -1;
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(model_.mouseX, model_.mouseY));
        if (letGoOff)
            return;
        model_.vertices[model_.current] = {model_.mouseX, model_.mouseY};
        model_.drawn = model_.last;
        model_.nudged = -1;
        if (from != model_.vertices[model_.current])
            afterEdit(std::move(edit));
    }

    // What undo or redo must bring back: everything the program showed, the selector's text
    // aside, which shows the selected vertex's number as the model has it.
    void expectSeen(EditingState seen)
    {
        // seen is a copy, so replacing its text leaves the snapshot in the history intact. The
        // real text is compared with the model in check().
        EditingState now = editingState(*program_);
        seen.text = now.text;
        const QString wrong = difference(now, seen);
        if (!wrong.isEmpty())
            messageViolation_ = QStringLiteral("not as it was: %1").arg(wrong);
    }

    // Zoom in or out by keys or the wheel in a window made small for it, a pointer move there
    // and perhaps a click, then Ctrl+0 and the window as it was: the level steps through the
    // table within its limits, the pointer tracks the picture pixel under it, also when the
    // zoom moves the picture under a still pointer, and at 1:1 again the program shows what a
    // click at that pixel shows.
    void zoomStep()
    {
        // The levels as fractions, smallest first; 1:1 is the eighth.
        static constexpr std::pair<int, int> levels[] = {{1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1},
                                                         {3, 1}, {4, 1}, {6, 1}, {8, 1}, {12, 1}, {16, 1}, {24, 1}, {32, 1}};
        constexpr int oneToOne = 7;
        frmMain &main = program_->main();
        PictureBox *canvas = main.picMain;
        const QSize window = main.size();
        const QSize small(60 + pick(300), 40 + pick(200));
        const int presses = 1 + pick(6);
        const bool in = chance(60), wheel = chance(40);
        // Zoomed, perhaps a gesture: a click, a right click near a marker, a Shift+click, or a
        // press on the current vertex's marker moved and let go.
        enum Gesture { None, Click, Pick, Insert, Drag };
        const Gesture gesture = chance(50) ? None : Gesture(1 + pick(4));
        static const char *const named[] = {"", ", and click", ", and right click", ", and Shift+click", ", and drag"};
        const bool clicks = gesture != None;
        log(QStringLiteral("zoom %1 %2 times by %3 in a window of %4x%5%6")
                .arg(in ? "in" : "out").arg(presses).arg(wheel ? "the wheel" : "keys").arg(small.width())
                .arg(small.height()).arg(named[gesture]));
        std::optional<Model::Edit> edit;
        if (clicks)
            edit = beforeEdit();
        main.resize(small);
        QCoreApplication::processEvents();
        main.activateWindow();
        if (!QTest::qWaitFor([&main] { return main.isActiveWindow(); }))
            messageViolation_ = QStringLiteral("the main window did not become active");
        // The lowest level is the largest no larger than 1:1 at which the canvas fits the view.
        const QSize canvasSize = canvas->size(), room = main.canvasView()->size();
        int lowest = oneToOne;
        while (lowest > 0) {
            const auto [num, den] = levels[lowest];
            if ((canvasSize.width() * num + den - 1) / den <= room.width()
                && (canvasSize.height() * num + den - 1) / den <= room.height())
                break;
            --lowest;
        }
        int level = oneToOne;
        const QPointF middle = QRectF(main.canvasView()->viewport()->rect()).center();
        for (int i = 0; i < presses; ++i) {
            level = in ? std::min(level + 1, 16) : std::max(level - 1, lowest);
            if (!wheel) {
                QTest::keyClick(&main, in ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
                continue;
            }
            const QPointF at = canvas->mapFrom(main.canvasView()->viewport(), middle);
            QWheelEvent turn(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, in ? 120 : -120), Qt::NoButton,
                             Qt::ControlModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&turn);
            qApp->notify(canvas, &turn);
        }
        // Plain copies, not a structured binding: the lambda below takes them (clang 14).
        const int num = levels[level].first, den = levels[level].second;
        if (canvas->Zoom() != ZoomLevel{num, den})
            messageViolation_ = QStringLiteral("zoomed to %1/%2, expected %3/%4")
                                    .arg(canvas->Zoom().in).arg(canvas->Zoom().out).arg(num).arg(den);
        // Anywhere on the zoomed canvas; zoomed out, the pixel under the centre of the screen
        // pixel, or the picture's last one where that centre is past its edge.
        const auto under = [num, den](double screen, int length) {
            const long long pixel = static_cast<long long>(std::floor(screen));
            return std::min<long long>(den > 1 ? pixel * den + den / 2 : pixel / num, length - 1);
        };
        // At 1:1 the position itself, rounded as ever.
        const bool one = num == 1 && den == 1;
        // Where the pointer was last seen, which it stays at through Ctrl+0.
        QPointF pointer;
        const auto moveTo = [&](QPointF at, Qt::MouseButtons held) {
            pointer = canvas->mapToGlobal(at);
            QMouseEvent move(QEvent::MouseMove, at, pointer, Qt::NoButton, held, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
            model_.mouseX = referenceTrackedCoordinate(one ? at.x() : double(under(at.x(), canvasSize.width())));
            model_.mouseY = referenceTrackedCoordinate(one ? at.y() : double(under(at.y(), canvasSize.height())));
        };
        const auto anywhere = [&] { return QPointF(pick(canvas->width()) + 0.25 * pick(4), pick(canvas->height()) + 0.25 * pick(4)); };
        // Where the canvas draws a picture pixel's vertex at this level.
        const auto drawnAt = [num, den](std::pair<int, int> vertex) {
            const auto centre = [num, den](int p) { return int(std::floor((double(p) * num + num / 2) / den)); };
            return QPoint(centre(vertex.first), centre(vertex.second));
        };
        const QRect onCanvas = canvas->rect();
        QPointF at = anywhere();
        if (gesture == Pick) {
            const QPoint near = drawnAt(model_.vertices[pick(model_.last + 1)]) + QPoint(pick(15) - 7, pick(15) - 7);
            if (onCanvas.contains(near))
                at = near;
        } else if (gesture == Drag && onCanvas.contains(drawnAt(model_.vertices[model_.current]))) {
            at = drawnAt(model_.vertices[model_.current]);
        }
        const QPoint pixel(int(at.x()), int(at.y()));
        moveTo(at, Qt::NoButton);
        switch (gesture) {
        case None: break;
        case Click:
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, pixel);
            model_.vertices[model_.current] = {model_.mouseX, model_.mouseY};
            model_.drawn = model_.last;
            model_.nudged = -1;
            break;
        case Pick: {
            QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, pixel);
            // The marker within its radius and 3 screen pixels, at every level.
            int nearest = -1;
            qint64 best = 37;
            for (int i = 0; i <= model_.drawn; ++i) {
                const QPoint d = drawnAt(model_.vertices[i]) - pixel;
                const qint64 squared = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
                if (squared < best)
                    best = squared, nearest = i;
            }
            if (nearest >= 0) {
                model_.current = nearest;
                model_.text = QString::number(nearest);
            }
            break;
        }
        case Insert:
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixel);
            insertIntoModel(nearestEdgeTo({model_.mouseX, model_.mouseY}) + 1, {model_.mouseX, model_.mouseY});
            break;
        case Drag: {
            // Dragged or not, the release places the current vertex where it is let go.
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, pixel);
            QPointF to = at;
            for (int n = 1 + pick(3); n > 0; --n)
                moveTo(to = anywhere(), Qt::LeftButton);
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(int(to.x()), int(to.y())));
            model_.vertices[model_.current] = {model_.mouseX, model_.mouseY};
            model_.drawn = model_.last;
            model_.nudged = -1;
            break;
        }
        }
        const bool wasOneToOne = canvas->Zoom().isOneToOne();
        QTest::keyClick(&main, Qt::Key_0, Qt::ControlModifier);
        if (!canvas->Zoom().isOneToOne())
            messageViolation_ = QStringLiteral("Ctrl+0 did not go back to 1:1");
        // The pointer stays still: at 1:1 it is over the pixel there, where the canvas still
        // lies under it.
        const QPointF still = canvas->mapFromGlobal(pointer);
        if (!wasOneToOne && QRectF(canvas->rect()).contains(still)) {
            model_.mouseX = referenceTrackedCoordinate(still.x());
            model_.mouseY = referenceTrackedCoordinate(still.y());
        }
        main.resize(window);
        QCoreApplication::processEvents();
        if (clicks && edit->vertices[0] != model_.vertices)
            afterEdit(std::move(*edit));
    }

    // Half the draws fall inside the extent, in quarter-pixel steps. The others are the two edges,
    // positions down to -49.75, and positions from 20001.5 to 40000.5, which lie on both sides of
    // 32767, the largest signed 16-bit number.
    double pickCoordinate(int extent)
    {
        const double fractions[] = {0, 0.25, 0.5, 0.75};
        switch (pick(8)) {
        case 0: return 0;
        case 1: return extent - 1;
        case 2: return -pick(50) - fractions[pick(4)];
        case 3: return 40000.5 - pick(20000);
        default: return pick(extent) + fractions[pick(4)];
        }
    }

    void scrollBarStep(VScrollBar *bar)
    {
        const struct {
            Qt::Key key;
            const char *name;
        } keys[] = {{Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"}, {Qt::Key_PageDown, "PageDown"},
                    {Qt::Key_PageUp, "PageUp"}, {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}};
        const bool arrow = chance(30);
        if (arrow) {
            const bool lower = chance(50);
            log(lower ? QStringLiteral("lower arrow") : QStringLiteral("upper arrow"));
            clickScrollBarArrow(bar, lower);
            // An arrow at either end of the range keeps the selection, and select() then leaves
            // the text alone too.
            model_.select(std::clamp(model_.current + (lower ? 1 : -1), 0, model_.last));
            return;
        }
        const auto &k = keys[pick(6)];
        log(QStringLiteral("scroll bar key %1").arg(k.name));
        // The keys go to the bar's focus proxy, so the bar must have one.
        QTest::keyClick(bar->focusProxy(), k.key);
        // A page is one vertex here: PageDown and PageUp move exactly as far as Down and Up.
        switch (k.key) {
        case Qt::Key_Down: case Qt::Key_PageDown: model_.select(std::min(model_.current + 1, model_.last)); break;
        case Qt::Key_Up: case Qt::Key_PageUp: model_.select(std::max(model_.current - 1, 0)); break;
        case Qt::Key_Home: model_.select(0); break;
        default: model_.select(model_.last); break;
        }
    }

    void save(SeenMessage &, QString &expected)
    {
        const bool cancel = chance(25);
        const bool overwrite = !cancel && savedFiles_ > 0 && chance(30);
        const QString path = folder_.filePath(overwrite ? QStringLiteral("save-0.txt")
                                                        : QStringLiteral("save-%1.txt").arg(savedFiles_));
        log(cancel ? QStringLiteral("Save, cancelled") : QStringLiteral("Save as %1").arg(path));
        const QByteArray before = QFile::exists(path) ? readFile(path) : QByteArray("<none>");
        SeenMessage question;
        ModalAnswer yes = pressOnNextMessage(QMessageBox::Yes, question);
        ModalAnswer dialog = answerFileDialog(cancel ? QString() : path);
        QTest::mouseClick(program_->tools().cmdSave, Qt::LeftButton);

        if (model_.unset(0)) {
            expected = QStringLiteral("No vertices have been set. Can't save.");
            if (dialog.answered())
                messageViolation_ = QStringLiteral("the save dialog opened although vertex 0 is unset");
            return;
        }
        if (!dialog.answered()) {
            messageViolation_ = QStringLiteral("no save dialog");
            return;
        }
        const QByteArray after = QFile::exists(path) ? readFile(path) : QByteArray("<none>");
        if (cancel && after != before)
            messageViolation_ = QStringLiteral("a cancelled save changed %1").arg(path);
        if (!cancel && after != model_.fileBytes())
            messageViolation_ = QStringLiteral("%1 does not hold the outline: %2 vs %3").arg(path, QString::fromLatin1(after.toHex()), QString::fromLatin1(model_.fileBytes().toHex()));
        if (!cancel)
            model_.saved = model_.vertices;
        if (!cancel && !overwrite)
            ++savedFiles_;
    }

    std::optional<QString> check()
    {
        if (messageViolation_)
            return std::exchange(messageViolation_, std::nullopt);
        frmTools &tools = program_->tools();
        const auto compare = [](const char *what, auto actual, auto expected) -> std::optional<QString> {
            if (actual == expected)
                return std::nullopt;
            QString text;
            QDebug(&text) << what << "is" << actual << "but should be" << expected;
            return text;
        };
        // The invariants, whatever the model says.
        if (Outline.Vertices().size() != size_t(Outline.LastVertex()) + 1 || Outline.LastVertex() < 0
            || Outline.CurrentVertex() < 0 || Outline.CurrentVertex() > Outline.LastVertex())
            return QStringLiteral("the invariants are broken: %1 vertices, LastVertex %2, CurrentVertex %3")
                .arg(Outline.Vertices().size()).arg(Outline.LastVertex()).arg(Outline.CurrentVertex());
        if (auto v = compare("Max", tools.sclVerticeNum->Max(), int(Outline.LastVertex()))) return v;
        if (auto v = compare("Value", tools.sclVerticeNum->Value(), int(Outline.CurrentVertex()))) return v;
        if (auto v = compare("LastVertex", int(Outline.LastVertex()), model_.last)) return v;
        if (auto v = compare("CurrentVertex", int(Outline.CurrentVertex()), model_.current)) return v;
        if (auto v = compare("the text", tools.txtVertices->text(), model_.text)) return v;
        if (auto v = compare("MouseX", int(program_->main().MouseX), model_.mouseX)) return v;
        if (auto v = compare("MouseY", int(program_->main().MouseY), model_.mouseY)) return v;
        for (int i = 0; i <= Outline.LastVertex(); ++i)
            if (std::pair<int, int>(Outline.Vertices()[i].X, Outline.Vertices()[i].Y) != model_.vertices[i])
                return QStringLiteral("vertex %1 is (%2, %3) but should be (%4, %5)").arg(i).arg(Outline.Vertices()[i].X)
                    .arg(Outline.Vertices()[i].Y).arg(model_.vertices[i].first).arg(model_.vertices[i].second);
        if (QApplication::activeModalWidget())
            return QStringLiteral("a modal window was left open");
        return std::nullopt;
    }

    std::mt19937 random_;
    bool verbose_;
    RunningProgram *program_ = nullptr;
    Model model_;
    // The saved and dropped files live here and are removed together with the sequence.
    QTemporaryDir folder_;
    int savedFiles_ = 0;
    int action_ = 0;
    QString last_;
    // Holds one finding at a time, so a later one in the same action replaces an earlier one.
    std::optional<QString> messageViolation_;
};

} // namespace

class ModelBasedTest : public QObject
{
    Q_OBJECT

private slots:
    void randomSequencesFollowTheModel()
    {
        const QByteArray replay = qgetenv("QUORVANE_SEED");
        // Zero when the variable is unset or no number, which means no soak.
        const int soakSeconds = qEnvironmentVariableIntValue("QUORVANE_SOAK_SECONDS");
        QElapsedTimer clock;
        clock.start();
        // The loop has no condition of its own. It ends at a violation outside a soak, after the
        // one replayed sequence, when the soak time is up, or after CiSequences.
        for (quint32 seed = replay.isEmpty() ? 1 : replay.toUInt();; ++seed) {
            Sequence sequence(seed, !replay.isEmpty());
            const std::optional<QString> violation = sequence.run(ActionsPerSequence);
            ++totals.sequences;
            if (violation) {
                ++totals.violations;
                std::printf("seed %u violated the model at %s (replay: QUORVANE_SEED=%u)\n", seed,
                            qPrintable(*violation), seed);
                // QFAIL returns from this function, so without a soak the first violation ends the
                // test.
                if (!soakSeconds)
                    QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(*violation)));
            }
            if (!replay.isEmpty())
                break;
            // The clock is read between sequences, so a soak runs at least one and finishes the
            // one it is in.
            if (soakSeconds ? clock.elapsed() >= soakSeconds * 1000LL : totals.sequences >= CiSequences)
                break;
        }
        // A soak gets here even with violations counted, and this makes the test fail then.
        QCOMPARE(totals.violations, 0L);
    }
};

// The last line of the output, which scripts/soak reports.
static void printTotals()
{
    std::printf("%ld sequences, %ld actions, %ld violations\n", totals.sequences, totals.actions,
                totals.violations);
}

int main(int argc, char *argv[])
{
    return quorvaneTestMain<ModelBasedTest>(argc, argv, {.afterTests = printTotals});
}

#include "test_model_based.moc"
