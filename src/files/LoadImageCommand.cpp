// SPDX-License-Identifier: MIT
// Load Image: a picture chosen in the open dialog becomes the canvas's picture, and the main
// window's client area is fitted to it.
#include "ui/frmTools.h"

#include "files/PictureLoader.h"
#include "platform/BusyCursor.h"
#include "platform/ErrorTrap.h"
#include "platform/PictureBox.h"
#include "ui/frmMain.h"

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
            mainForm.picMain->SetPicture(LoadPicture(dialog.FileName));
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
