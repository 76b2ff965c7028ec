// SPDX-License-Identifier: MIT
#pragma once

#include "files/PictureLoader.h"
#include "platform/NativeName.h"

#include <QImage>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

// The first of some files that is a picture (by its first bytes), decoded on a thread of its
// own from the moment this is made, so that the decode runs while the program does other work:
// the program's windows coming up, for a picture named on the command line. One picture at a
// time, so that the load budget holds. A file that cannot be opened is passed over here; its
// own load then fails as it always does.
class PictureAhead
{
public:
    explicit PictureAhead(const QList<NativeName> &names);
    // Asks a decode still running to stop, and waits for it; closes the file.
    ~PictureAhead();
    PictureAhead(const PictureAhead &) = delete;
    PictureAhead &operator=(const PictureAhead &) = delete;

    // Whether the picture of `name` is decoded here and not yet taken.
    bool holds(const NativeName &name) const { return decoding_.joinable() && name == name_; }
    // The picture, as PictureFile::decode gives it, or what it threw; waits for the decode, and
    // asks it to stop when `stop` does. Once: holds() is false after it.
    QImage take(const std::stop_token &stop);

private:
    NativeName name_;
    // Made and closed on the thread that makes this (the file is a QObject of that thread).
    std::unique_ptr<QtFileName> qtName_;
    std::optional<PictureFile> file_;
    QImage picture_;
    std::exception_ptr failure_;
    std::jthread decoding_;
};
