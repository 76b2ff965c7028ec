// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

class CommonDialog;
class QWidget;

// What opening files needs of the main window, without knowing the window: the picture
// shown on its canvas with the window fitted to it (and the file it came from), the window to
// wait over, and the file dialog that the next save starts from.
class PictureWindow
{
public:
    virtual void showPicture(QImage picture, const QString &file) = 0;
    virtual QWidget *pictureWindow() = 0;
    virtual CommonDialog &fileDialog() = 0;

protected:
    ~PictureWindow() = default;
};
