// SPDX-License-Identifier: MIT
#include "ui/EditShortcuts.h"

#include "ui/FileOpening.h"
#include "ui/OutlineEdits.h"
#include "ui/frmMain.h"
#include "ui/frmTools.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

namespace {

#ifndef Q_OS_WIN
// A uri-list's entry with its bytes beyond ASCII escaped: some senders put a name's bytes in as
// they are, which QUrl would read as UTF-8.
QByteArray escapedEntry(const QByteArray &entry)
{
    QByteArray escaped;
    for (const char c : entry) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f)
            escaped += c;
        else
            escaped += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
    return escaped;
}
#endif

QList<NativeName> localFiles(const QMimeData *data)
{
    QList<NativeName> names;
    if (!data || !data->hasUrls())
        return names;
#ifdef Q_OS_WIN
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            names += url.toLocalFile();
#else
    // From the list's own bytes: QUrl spells a path in UTF-8, which loses every other byte of a
    // name.
    for (const QByteArray &line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(escapedEntry(entry));
        if (!url.isLocalFile())
            continue;
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const QString host = url.host();
        names += host.isEmpty() || host == QLatin1String("localhost") ? path : "//" + host.toUtf8() + path;
    }
#endif
    return names;
}

// Takes files dropped on a window or on one of its controls that would take the drop for
// itself (the text box would paste the path); text dragged onto the text box stays its own.
class FileDrops : public QObject
{
public:
    FileDrops(frmMain &mainForm, QWidget *window) : QObject(window), mainForm_(mainForm), window_(window) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (localFiles(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QList<NativeName> paths = localFiles(drop->mimeData());
            if (paths.isEmpty())
                return false;
            drop->acceptProposedAction();
            // Once the drop is answered: a message box must not keep the dragging program waiting.
            QMetaObject::invokeMethod(
                window_, [this, paths] { OpenDroppedFiles(mainForm_, paths, window_); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    frmMain &mainForm_;
    QWidget *const window_;
};

bool isUndoOrRedo(QKeyEvent *key)
{
    return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}

// The text box would undo its own typing on these keys; in this program they undo the outline.
class OutlineKeysFirst : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && isUndoOrRedo(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// Every key the desktop binds to the command: Ctrl+Y among them on Windows.
void addKeys(QWidget *window, QKeySequence::StandardKey keys, void (*edit)(frmMain &), frmMain &mainForm)
{
    for (const QKeySequence &sequence : QKeySequence::keyBindings(keys)) {
        auto *shortcut = new QShortcut(sequence, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [edit, &mainForm] { edit(mainForm); });
    }
}

} // namespace

void installEditShortcuts(frmMain &mainForm, frmTools &toolWindow)
{
    for (QWidget *window : {static_cast<QWidget *>(&mainForm), static_cast<QWidget *>(&toolWindow)}) {
        addKeys(window, QKeySequence::Undo, UndoEdit, mainForm);
        addKeys(window, QKeySequence::Redo, RedoEdit, mainForm);
        window->setAcceptDrops(true);
        window->installEventFilter(new FileDrops(mainForm, window));
    }
    toolWindow.txtVertices->installEventFilter(new OutlineKeysFirst(toolWindow.txtVertices));
    toolWindow.txtVertices->installEventFilter(new FileDrops(mainForm, &toolWindow));
}
