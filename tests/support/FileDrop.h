// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

// Drags files onto a window and drops them at a point of the window, as the window system
// hands a drop to Qt: the events go to the window's native window, which finds the widget
// that takes them. Returns whether the drop was taken.
bool dropFiles(QWidget *window, QPoint at, const QStringList &paths);
// The same with a text/uri-list of the bytes given, as a file manager sends it.
bool dropUriList(QWidget *window, QPoint at, const QByteArray &uriList);
// The same with text, as dragged from an editor.
bool dropText(QWidget *window, QPoint at, const QString &text);
