// SPDX-License-Identifier: MIT
#include "ui/FileOpening.h"

#include "files/LoadFailure.h"
#include "files/PictureLoader.h"
#include "platform/WindowStacking.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/ErrorTrap.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ProgressWait.h"
#include "ui/OutlineEdits.h"
#include "ui/frmMain.h"
#include "ui/frmTools.h"

#include <optional>
#include <utility>

void showPictureFile(frmMain &mainForm, const QString &path)
{
    // A large picture takes seconds; a click or a key given meanwhile was meant for the old one.
    const BusyCursor busy;
    QImage picture = loadingFile(path, [&] {
        PictureFile file(path);
        // Decoding that takes longer than half a second can be watched and cancelled.
        const auto decode = [&file](const std::stop_token &stop) { return file.decode(stop); };
        return waitShowingProgress(&mainForm, QStringLiteral("Loading the picture..."), decode);
    });
    mainForm.picMain->SetPicture(std::move(picture));
    // The client area, not the outer size, is fitted: window frames are larger than the
    // 100 x 200 twips an outer size would leave them. Width first, then height.
    const QRect frameBefore = mainForm.frameGeometry();
    const QSize client = mainForm.clientSizeShowingCanvas();
    mainForm.setClientWidth(client.width());
    mainForm.setClientHeight(client.height());
    if (frmTools *tools = mainForm.toolWindow())
        moveBesideWhenGrownUnder(tools, &mainForm, frameBefore);
    // A main window the user closed comes back as it was, with the new picture.
    if (!mainForm.isVisible())
        mainForm.show();
}

void OpenPicture(frmMain &mainForm, const QString &path, QWidget *parent)
{
    trapErrors(parent, QStringLiteral("Error opening File"), [&] { showPictureFile(mainForm, path); });
}

void OpenDroppedFiles(frmMain &mainForm, const QList<NativeName> &names, QWidget *parent)
{
    for (const NativeName &name : names) {
        const QtFileName qtName(name); // lasts while the file is read
        const QString &path = qtName.path();
        std::optional<bool> picture;
        trapErrors(parent, QStringLiteral("Error opening File"),
                   [&] { picture = loadingFile(path, [&path] { return IsPictureFile(path); }); });
        if (!picture)
            continue;
        if (*picture)
            OpenPicture(mainForm, path, parent);
        else
            OpenOutline(mainForm, path, parent);
    }
}
