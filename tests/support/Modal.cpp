// SPDX-License-Identifier: MIT
#include "support/Modal.h"

#include "support/WindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// Answers modal windows from a timer while the code that opened them is blocked in their event
// loop. A ModalAnswer is therefore created before the action that opens the window. Every 5 ms it
// looks at the active modal widget, and the first visible one of the right kind that the filter
// accepts goes to the callback, once. The message box and file dialog helpers are such answers
// with ready-made callbacks. The meta-object is captured by reference, so it has to outlive the
// timer.
ModalAnswer::ModalAnswer(const QMetaObject &kind, std::function<void(QWidget *)> answer,
                         std::function<bool(QWidget *)> takes, int timeoutMs)
    : answered_(std::make_shared<bool>(false)), timer_(new QTimer(qApp))
{
    QTimer *timer = timer_;
    timer->setInterval(5);
    // Counts looks, not time: 1000 ms make 200 of them. When they run out the timer goes and the
    // answered flag stays false.
    auto remaining = std::make_shared<int>(timeoutMs / 5);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, &kind, remaining, answer = std::move(answer),
                      takes = std::move(takes), answered = answered_] {
                         QWidget *modal = QApplication::activeModalWidget();
                         if (modal && modal->isVisible() && kind.cast(modal) && (!takes || takes(modal))) {
                             // Stopped before the callback runs, since that may spin an event loop
                             // in which the timer would fire again. deleteLater() is needed
                             // because the running lambda belongs to the timer's connection.
                             timer->stop();
                             timer->deleteLater();
                             *answered = true;
                             answer(modal);
                         } else if (--*remaining <= 0) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

ModalAnswer::~ModalAnswer()
{
    // A timer still waiting must not outlive this object, as its callback may refer to the
    // caller's locals. One that has stopped has already asked for its own deletion.
    if (timer_ && timer_->isActive())
        delete timer_.data();
}

namespace {

SeenMessage okBox(const QString &title, const QString &text, QMessageBox::Icon icon)
{
    SeenMessage box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.buttons = QMessageBox::Ok;
    box.seen = true;
    return box;
}

} // namespace

SeenMessage refusalBox(const QString &text)
{
    return okBox(QStringLiteral("Quorvane"), text, QMessageBox::NoIcon);
}

SeenMessage failureBox(const QString &text)
{
    return okBox(QStringLiteral("Error"), text, QMessageBox::Critical);
}

bool operator==(const SeenMessage &a, const SeenMessage &b)
{
    // busyCursor and pressedText are left out, so an expected box need not fill them in.
    return a.seen == b.seen && a.title == b.title && a.text == b.text && a.icon == b.icon
           && a.buttons == b.buttons;
}

char *toString(const SeenMessage &message)
{
    if (!message.seen)
        return qstrdup("no message box");
    // QTest releases the string with delete[], which qstrdup() matches. The buttons print in
    // hexadecimal, so Ok alone reads 0x400.
    return qstrdup(qPrintable(QStringLiteral("\"%1\" titled \"%2\", icon %3, buttons 0x%4")
                                  .arg(message.text, message.title)
                                  .arg(int(message.icon))
                                  .arg(int(message.buttons), 0, 16)));
}

ModalAnswer closeNextMessage(SeenMessage &seen)
{
    return pressOnNextMessage(QMessageBox::Ok, seen);
}

ModalAnswer pressOnNextMessage(QMessageBox::StandardButton button, SeenMessage &seen)
{
    // The kind is checked before this filter runs, which is what allows the static_cast. A box
    // without the button is left unanswered.
    const auto hasButton = [button](QWidget *modal) {
        return static_cast<QMessageBox *>(modal)->button(button) != nullptr;
    };
    return ModalAnswer(QMessageBox::staticMetaObject, [button, &seen](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.busyCursor = QGuiApplication::overrideCursor() != nullptr;
        seen.pressedText = box->button(button)->text();
        seen.seen = true;
        // The click comes last because it closes the box, and everything above has to be read
        // while the box is still open.
        box->button(button)->click();
    }, hasButton);
}

ModalAnswer answerFileDialog(const QString &path)
{
    return ModalAnswer(QFileDialog::staticMetaObject, [path](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        // An empty path means cancelling the dialog.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        typeFileName(dialog, path);
        // QFileDialog hides accept(); through QDialog it runs the dialog's own checks.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void installModalWatchdog()
{
    auto *watchdog = new QTimer(qApp);
    watchdog->setInterval(1000);
    auto openFor = std::make_shared<std::pair<QPointer<QWidget>, int>>();
    QObject::connect(watchdog, &QTimer::timeout, watchdog, [openFor] {
        QWidget *modal = QApplication::activeModalWidget();
        // A newly seen window starts at 0 and is closed on the fifth tick after that, about 5
        // seconds later. The QPointer turns null when its window is destroyed, so a later window
        // at the same address is not taken for the old one.
        if (modal != openFor->first) {
            *openFor = {modal, 0};
            return;
        }
        if (modal && ++openFor->second >= 5) {
            qWarning("closing a modal window nobody answered: %s \"%s\"",
                     modal->metaObject()->className(), qPrintable(modal->windowTitle()));
            modal->close();
        }
    });
    watchdog->start();
}

void typeFileName(QFileDialog *dialog, const QString &path)
{
    // Into the focused name field, as a person types: the dialog then lets go of a file it
    // had preselected.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (programActivatesWindows()) {
        dialog->activateWindow();
        // Until the application has it as its active window: Qt may call a window active while
        // the activation of another, asked for just before, is still on its way.
        if (QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
            name->setFocus();
    } else {
        // A compositor without a keyboard activates no window, so nothing takes typing: the
        // name is chosen as the dialog's own selection instead.
        dialog->selectFile(path);
        return;
    }
    name->setText(path);
}

SeenMessage clickAnsweringFileDialog(QAbstractButton *button, const QString &path, bool *dialogShown)
{
    SeenMessage seen;
    // Both answers are armed before the click, which returns only once the dialog it opens has
    // closed. seen is declared first so that it outlives the answer that writes to it.
    ModalAnswer message = closeNextMessage(seen);
    ModalAnswer dialog = answerFileDialog(path);
    QTest::mouseClick(button, Qt::LeftButton);
    if (dialogShown)
        *dialogShown = dialog.answered();
    return seen;
}
