// SPDX-License-Identifier: MIT
#include "support/FileDrop.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {

// Plays a drag and drop on a window by sending enter, move and drop events, in that order,
// straight to its native window. A refused enter or move ends it there with false; otherwise the
// drop event's own acceptance is the result. The widget must already have its native window, as it
// does once shown.
bool drop(QWidget *window, QPoint at, const QMimeData &data)
{
    QWindow *native = window->windowHandle();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(native, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(native, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent dropped(at, actions, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(native, &dropped);
    return dropped.isAccepted();
}

} // namespace

bool dropFiles(QWidget *window, QPoint at, const QStringList &paths)
{
    // The events only point to this data, and they are delivered before drop() returns, so a local
    // is enough.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls += QUrl::fromLocalFile(path);
    data.setUrls(urls);
    return drop(window, at, data);
}

bool dropUriList(QWidget *window, QPoint at, const QByteArray &uriList)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    return drop(window, at, data);
}

bool dropText(QWidget *window, QPoint at, const QString &text)
{
    QMimeData data;
    data.setText(text);
    return drop(window, at, data);
}
