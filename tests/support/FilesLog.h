// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QtMessageHandler>

// What went to the files log (quorvane.files) while it lives, with the log turned on or left
// as it is.
class FilesLogCapture
{
public:
    explicit FilesLogCapture(bool turnedOn = true);
    FilesLogCapture(const FilesLogCapture &) = delete;
    FilesLogCapture &operator=(const FilesLogCapture &) = delete;
    ~FilesLogCapture();

    static QStringList &lines();

private:
    QtMessageHandler previous_;
};
