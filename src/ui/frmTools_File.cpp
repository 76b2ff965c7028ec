// SPDX-License-Identifier: MIT
// The tool window's file commands. Load Image: a picture chosen in the open dialog becomes the
// canvas's picture, and the main window's client area is fitted to it. Save Collision Info:
// the whole vertex list written to a file chosen in the save dialog.
#include "ui/frmTools.h"

#include "files/CollisionFile.h"
#include "files/PictureLoader.h"
#include "model/PolygonColVar.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/ErrorTrap.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ProgressWait.h"
#include "ui/frmMain.h"

using namespace PolygonColVar;

void frmTools::cmdLoad_Click()
{
    trapErrors(this, QStringLiteral("Error opening File"), [this] {
        CommonDialog &dialog = mainForm.CommonDialog1;
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::FileMustExist;
        dialog.DefaultExt = QStringLiteral("bmp");
        dialog.Filter = QStringLiteral("Image Files|*.bmp|All Files|*.*|");
        dialog.ShowOpen();
        {
            const BusyCursor busy; // a large picture takes seconds
            PictureFile file(dialog.FileName);
            // Decoding that takes longer than half a second can be watched and cancelled.
            const auto decode = [&file](const std::stop_token &stop) { return file.decode(stop); };
            mainForm.picMain->SetPicture(waitShowingProgress(&mainForm, QStringLiteral("Loading the picture..."), decode));
        }
        // The client area, not the outer size, is fitted: window frames are larger than the
        // 100 x 200 twips an outer size would leave them. Width first, then height.
        const QSize client = mainForm.clientSizeShowingCanvas();
        mainForm.setClientWidth(client.width());
        mainForm.setClientHeight(client.height());
        // A main window the user closed comes back as it was, with the new picture.
        if (!mainForm.isVisible())
            mainForm.show();
    });
}

void frmTools::cmdSave_Click()
{
    trapErrors(this, QStringLiteral("Error Saving File"), [this] {
        if (isUnset(Vertices[0])) {
            MsgBox(this, QStringLiteral("No vertices have been set. Can't save."));
            return;
        }
        CommonDialog &dialog = mainForm.CommonDialog1;
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::OverwritePrompt;
        dialog.DefaultExt = QStringLiteral("txt");
        dialog.Filter = QStringLiteral("Text Files|*.txt|All Files|*.*|");
        dialog.ShowSave();
        saveCollisionFile(dialog.FileName, Vertices, LastVertex);
    });
}
