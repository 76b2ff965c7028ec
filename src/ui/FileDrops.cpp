// SPDX-License-Identifier: MIT
#include "ui/FileDrops.h"

#include "ui/FileOpening.h"

#include <QDropEvent>
#include <QWidget>
#include <QMimeData>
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
    FileDrops(PictureWindow &pictures, QWidget *window) : QObject(window), pictures_(pictures), window_(window) {}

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
                window_, [this, paths] { openDroppedFiles(pictures_, paths, window_); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    PictureWindow &pictures_;
    QWidget *const window_;
};

} // namespace

void acceptFileDrops(PictureWindow &pictures, std::initializer_list<QWidget *> windows, QWidget *textBox)
{
    for (QWidget *window : windows) {
        window->setAcceptDrops(true);
        window->installEventFilter(new FileDrops(pictures, window));
    }
    textBox->installEventFilter(new FileDrops(pictures, textBox->window()));
}
