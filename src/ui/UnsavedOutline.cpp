// SPDX-License-Identifier: MIT
#include "ui/UnsavedOutline.h"

#include "files/CollisionFile.h"
#include "files/UnsavedFiles.h"
#include "model/OutlineDocument.h"
#include "toolkit/ErrorTrap.h"
#include "toolkit/Form.h"

#include <QFile>
#include <QGuiApplication>
#include <QSessionManager>

#include <utility>

UnsavedOutline::UnsavedOutline(const OutlineDocument &document, QString folder,
                               std::function<QString()> pictureFile, int delayMs)
    : document_(document), folder_(std::move(folder)), pictureFile_(std::move(pictureFile))
{
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, &UnsavedOutline::writeNow);
    connect(&document, &OutlineDocument::changed, this, &UnsavedOutline::follow);
    // The edits an opened outline replaces stay in their own file, the last second of them too.
    connect(&document, &OutlineDocument::opening, this, &UnsavedOutline::writeNow);
    connect(&ProgramEnd::notifier(), &ProgramEnd::requested, this, &UnsavedOutline::writeNow);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &UnsavedOutline::writeNow);
    // The session manager may end the process right after asking: no quit follows.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &UnsavedOutline::writeNow);
}

// Only the edit's cost is paid here: the timer is started again.
void UnsavedOutline::follow(const OutlineChange &change)
{
    if (change.saved) {
        timer_.stop();
        waiting_ = false;
        remove();
        return;
    }
    if (change.opened)
        path_.clear();
    if (!change.moved() && !change.wholeList)
        return;
    waiting_ = true;
    timer_.start();
}

void UnsavedOutline::writeNow()
{
    timer_.stop();
    if (!std::exchange(waiting_, false))
        return;
    if (document_.unsaved())
        write();
    else
        remove();
}

void UnsavedOutline::write()
{
    const bool begun = path_.isEmpty();
    try {
        if (begun) {
            path_ = claimUnsavedFile(folder_, pictureFile_(), QDateTime::currentDateTime());
            keepNewestUnsavedFiles(folder_, Kept, path_);
        }
        const std::vector<Vertex> outline = document_.edited();
        saveCollisionFile(path_, outline, int16_t(outline.size() - 1));
        failing_ = false;
    } catch (const std::exception &error) {
        // Tried again at the next edit and at the end. A file just begun holds nothing yet.
        waiting_ = true;
        if (begun && !path_.isEmpty()) {
            QFile::remove(path_);
            path_.clear();
        }
        if (!std::exchange(failing_, true))
            qCDebug(filesLog, "Cannot keep the unsaved outline in %s: %s", qUtf8Printable(folder_), error.what());
    }
}

void UnsavedOutline::remove()
{
    if (!path_.isEmpty())
        QFile::remove(std::exchange(path_, QString()));
}
