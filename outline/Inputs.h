// SPDX-License-Identifier: MIT
#pragma once

#include "platform/NativeName.h"
#include "files/OutlineCheck.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The tool's inputs, each opened only when it is a regular file, as the program's Load Image
// opens pictures: a named pipe, a device or a folder is refused at once, before anything could
// wait on it. Each throws Unusable with the message for the user.

struct Unusable {
    QString message;
};

// A collision file's bytes, as far as the largest collision file and a line reach; "-" reads
// standard input, which may be a pipe.
QByteArray readCollisionBytes(const NativeName &name);

// The picture's size from its header alone, after the checks that the program makes before it
// decodes: a known format, and a size within its budget.
PictureSize pictureSize(const NativeName &name);

// The picture as the program loads it.
QImage loadPicture(const NativeName &name);
