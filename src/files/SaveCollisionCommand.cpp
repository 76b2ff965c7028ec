// SPDX-License-Identifier: MIT
// Save Collision Info: the whole vertex list written to a file chosen in the save dialog.
#include "ui/frmTools.h"

#include "files/CollisionFile.h"
#include "model/PolygonColVar.h"
#include "platform/ErrorTrap.h"
#include "ui/frmMain.h"

using namespace PolygonColVar;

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
