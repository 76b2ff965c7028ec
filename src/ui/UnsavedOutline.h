// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class OutlineDocument;
struct OutlineChange;

// The outline's edits not yet saved, kept as a collision file of this session's own in the
// unsaved folder (files/UnsavedFiles.h), written as Save Collision Info writes it, so that
// neither a way out of the program nor a crash loses them:
//  - written `delayMs` after the last edit, once for a burst of them, from the event loop and
//    never in the edit's own handler;
//  - written at once as the program ends (Exit, the last window closed, the signals of
//    platform/EndSignals.h, the application's end) and when the desktop session ends;
//  - removed once the outline is saved, undone back to what was saved, or emptied; an outline
//    opened over unsaved edits leaves their file as it is, and further edits go to a new one;
//  - the newest files of the folder kept, the rest removed, as each file is begun.
// A failure to write it never disturbs the editing: it goes to the files log, once until a
// write succeeds again.
class UnsavedOutline : public QObject
{
public:
    static constexpr int Kept = 50;

    UnsavedOutline(const OutlineDocument &document, QString folder, std::function<QString()> pictureFile,
                   int delayMs = 1000);

    // What waits is written, or the file removed when nothing is unsaved any more.
    void writeNow();

    // This session's file; empty while there is none.
    const QString &path() const { return path_; }

private:
    void follow(const OutlineChange &change);
    void write();
    void remove();

    const OutlineDocument &document_;
    const QString folder_;
    const std::function<QString()> pictureFile_;
    QTimer timer_;
    QString path_;
    // An edit since the last write (or removal).
    bool waiting_ = false;
    // The last write failed, and was logged.
    bool failing_ = false;
};
