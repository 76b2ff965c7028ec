// SPDX-License-Identifier: MIT
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractButton;
class QFileDialog;
class QWidget;

// Answers the next modal window of a kind once it is open: queue the answer, then do what
// opens it. The answer runs inside the modal window's own event loop. An answer still
// waiting when this goes out of scope is dropped. A further test can narrow which windows of
// the kind it takes, so that several answers can wait side by side.
class ModalAnswer
{
public:
    ModalAnswer(const QMetaObject &kind, std::function<void(QWidget *)> answer,
                std::function<bool(QWidget *)> takes = {}, int timeoutMs = 10000);
    ModalAnswer(const ModalAnswer &) = delete;
    ModalAnswer &operator=(const ModalAnswer &) = delete;
    ~ModalAnswer();

    // Whether such a window opened and the answer ran.
    bool answered() const { return *answered_; }

private:
    std::shared_ptr<bool> answered_;
    QPointer<QTimer> timer_;
};

// What a message box said before it was closed.
struct SeenMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool busyCursor = false; // the busy cursor showed over it
    QString pressedText; // the caption of the button pressed, in the user's language
    bool seen = false;
};

// The two kinds of box the program shows, each with one OK button: a refusal bears the
// application title and no icon, a failure the caption "Error" and the critical icon.
SeenMessage refusalBox(const QString &text);
SeenMessage failureBox(const QString &text);

// So that QCOMPARE(seen, failureBox("...")) checks the whole box and shows it when it differs.
bool operator==(const SeenMessage &a, const SeenMessage &b);
char *toString(const SeenMessage &message);
Q_DECLARE_METATYPE(SeenMessage)

// Records the next message box that has an OK button and presses it.
ModalAnswer closeNextMessage(SeenMessage &seen);

// Records the next message box that has the given button, such as Yes, and presses it.
ModalAnswer pressOnNextMessage(QMessageBox::StandardButton button, SeenMessage &seen);

// Answers the next file dialog: types the path into its name field and accepts, so that the
// dialog's own checks run; an empty path cancels it.
ModalAnswer answerFileDialog(const QString &path);

// Closes any modal window left open for several seconds, with a warning, so that a test that
// did not expect one fails instead of waiting for ever.
void installModalWatchdog();

// Puts a path into a file dialog's name field the way typing does.
void typeFileName(QFileDialog *dialog, const QString &path);

// Clicks a file command's button and answers its file dialog with a path (empty: cancel).
// The message box that follows, if any, is recorded and closed.
SeenMessage clickAnsweringFileDialog(QAbstractButton *button, const QString &path,
                                     bool *dialogShown = nullptr);
