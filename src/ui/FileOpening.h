// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeName.h"

#include <QString>

class PictureAhead;
class PictureWindow;
class QWidget;

// Load Image's steps after its dialog: the picture decoded and shown on the main window; the
// one `ahead` decoded where it is given, which decodes this file. Throws on failure, as Load
// Image's own steps do, for the caller's trap; a failure of the file names it
// (files/LoadFailure.h).
void showPictureFile(PictureWindow &pictures, const QString &path, PictureAhead *ahead = nullptr);

// Load Image without its dialog: any failure shows "Error opening File" over parent and leaves
// the picture and the windows as they were.
void openPicture(PictureWindow &pictures, const QString &path, QWidget *parent);

// Replaces the outline by a collision file's, selects its last vertex and draws it at once;
// true then. Any failure shows "Error opening File" over parent and changes nothing.
bool openOutline(const QString &path, QWidget *parent);

// Files dropped on a window or named on the command line, each in turn: one that the picture
// loader takes for a picture is loaded as Load Image does, any other is opened as an outline,
// which the next save dialog then offers. A picture that `ahead` holds is taken from it.
void openDroppedFiles(PictureWindow &pictures, const QList<NativeName> &names, QWidget *parent,
                      PictureAhead *ahead = nullptr);
