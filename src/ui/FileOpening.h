// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeName.h"

#include <QString>

class QWidget;
class frmMain;

// Load Image's steps after its dialog: the picture decoded onto the canvas and the main window
// fitted to it, and a main window the user closed shown again. Throws on failure, as Load
// Image's own steps do, for the caller's trap; a failure of the file names it (files/LoadFailure.h).
void showPictureFile(frmMain &mainForm, const QString &path);

// Load Image without its dialog: any failure shows "Error opening File" over parent and leaves
// the picture and the windows as they were.
void OpenPicture(frmMain &mainForm, const QString &path, QWidget *parent);

// Files dropped on a window or named on the command line, each in turn: one that the picture
// loader takes for a picture is loaded as Load Image does, any other is opened as an outline.
void OpenDroppedFiles(frmMain &mainForm, const QList<NativeName> &names, QWidget *parent);
