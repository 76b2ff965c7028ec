// SPDX-License-Identifier: MIT
// The tool window's file commands. Load Image: a picture chosen in the open dialog becomes the
// canvas's picture, and the main window's client area is fitted to it. Save Collision Info:
// the whole vertex list written to a file chosen in the save dialog.
#include "ui/frmTools.h"

#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "toolkit/CommonDialog.h"
#include "toolkit/ErrorTrap.h"
#include "ui/FileOpening.h"

using namespace PolygonColVar;

void frmTools::cmdLoad_Click()
{
    trapErrors(this, QStringLiteral("Error opening File"), [this] {
        CommonDialog &dialog = dialog_;
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::FileMustExist;
        dialog.DefaultExt = QStringLiteral("bmp");
        dialog.Filter = QStringLiteral("Image Files|*.bmp|All Files|*.*|");
        dialog.ShowOpen();
        showPictureFile(pictures_, dialog.FileName);
    });
}

void frmTools::cmdSave_Click()
{
    trapErrors(this, QStringLiteral("Error Saving File"), [this] {
        if (isUnset(Outline.Vertices()[0])) {
            MsgBox(this, QStringLiteral("No vertices have been set. Can't save."));
            return;
        }
        CommonDialog &dialog = dialog_;
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::OverwritePrompt;
        dialog.DefaultExt = QStringLiteral("txt");
        dialog.Filter = QStringLiteral("Text Files|*.txt|All Files|*.*|");
        dialog.ShowSave();
        saveCollisionFile(dialog.FileName, Outline.Vertices(), Outline.LastVertex());
        Outline.markSaved();
    });
}
