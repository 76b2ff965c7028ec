// SPDX-License-Identifier: MIT
#include "ui/FileOpening.h"

#include "files/LoadFailure.h"
#include "files/OutlineFile.h"
#include "files/PictureAhead.h"
#include "files/PictureLoader.h"
#include "model/PolygonColVar.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/CommonDialog.h"
#include "toolkit/ErrorTrap.h"
#include "toolkit/ProgressWait.h"
#include "ui/PictureWindow.h"

#include <QFileInfo>

#include <optional>
#include <utility>

// Opens pictures and outlines from files and passes them to the picture window or to the shared
// outline. Dropped names are tested one by one and go to the picture or the outline path, each of
// which traps its own errors, so that a bad file is reported and the next one still gets its turn.
// This function alone lets a failure through to its caller, and it replaces the shown picture only
// after the decode has succeeded.
void showPictureFile(PictureWindow &pictures, const QString &path, PictureAhead *ahead)
{
    // A large picture takes seconds; a click or a key given meanwhile was meant for the old one.
    const BusyCursor busy;
    QImage picture = loadingFile(path, [&] {
        std::optional<PictureFile> file;
        if (!ahead)
            file.emplace(path);
        // Decoding that takes longer than half a second can be watched and cancelled.
        const auto decode = [&](const std::stop_token &stop) { return ahead ? ahead->take(stop) : file->decode(stop); };
        return waitShowingProgress(pictures.pictureWindow(), QStringLiteral("Loading the picture..."), decode);
    });
    pictures.showPicture(std::move(picture), path);
}

namespace {

void openPicture(PictureWindow &pictures, const QString &path, QWidget *parent, PictureAhead *ahead)
{
    trapErrors(parent, QStringLiteral("Error opening File"), [&] { showPictureFile(pictures, path, ahead); });
}

} // namespace

void openPicture(PictureWindow &pictures, const QString &path, QWidget *parent)
{
    openPicture(pictures, path, parent, nullptr);
}

bool openOutline(const QString &path, QWidget *parent)
{
    // Set only as the last trapped step, so a failure in reading or in opening leaves it false.
    bool opened = false;
    trapErrors(parent, QStringLiteral("Error opening File"), [&] {
        std::vector<Vertex> outline = loadingFile(path, [&path] { return readOutlineFile(path); });
        PolygonColVar::Outline.open(std::move(outline));
        opened = true;
    });
    return opened;
}

void openDroppedFiles(PictureWindow &pictures, const QList<NativeName> &names, QWidget *parent, PictureAhead *ahead)
{
    for (const NativeName &name : names) {
        const QtFileName qtName(name); // lasts while the file is read
        const QString &path = qtName.path();
        // Three states: true for a picture, false for anything else, and empty when the test
        // itself failed, in which case the file is skipped.
        std::optional<bool> picture;
        trapErrors(parent, QStringLiteral("Error opening File"),
                   [&] { picture = loadingFile(path, [&path] { return isPictureFile(path); }); });
        if (!picture)
            continue;
        // The decode made ahead is passed on only for the name it holds; any other picture is
        // decoded from its own path.
        if (*picture)
            openPicture(pictures, path, parent, ahead && ahead->holds(name) ? ahead : nullptr);
        else if (openOutline(path, parent) && !qtName.linked())
            pictures.fileDialog().offerOnSave(QFileInfo(path).absoluteFilePath());
    }
}
