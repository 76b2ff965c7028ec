// Load Image: a picture chosen in the open dialog becomes the canvas's picture, and the main
// window is fitted around it.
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
        mainForm.setOuterWidthTwips(mainForm.picMain->widthTwips() + 100);
        mainForm.setOuterHeightTwips(mainForm.picMain->heightTwips() + 200);
        // A main window the user closed comes back as it was, with the new picture.
        if (!mainForm.isVisible())
            mainForm.show();
    });
}
