// SPDX-License-Identifier: MIT
#include "files/PictureDevice.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <utility>

PictureDevice::PictureDevice(QFile &file, std::stop_token stop) : file_(file), stop_(std::move(stop))
{
    // Unbuffered: every seek and read goes straight to the file.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PictureDevice::size() const
{
    return file_.size();
}

bool PictureDevice::seek(qint64 pos)
{
    return QIODevice::seek(pos) && file_.seek(pos);
}

void PictureDevice::throwIfAReadFailed() const
{
    if (readFailure_)
        throw *readFailure_;
}

qint64 PictureDevice::readData(char *data, qint64 maxSize)
{
    if (stop_.stop_requested())
        return -1;
    // Qt's readers call this: nothing is thrown through them.
    try {
        return readFromFile(file_, data, maxSize);
    } catch (const ToolkitError &error) {
        if (!readFailure_)
            readFailure_.emplace(error);
        return -1;
    }
}
