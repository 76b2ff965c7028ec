// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

class QWidget;

// What opening a picture needs of the main window, without knowing the window: the picture
// shown on its canvas with the window fitted to it, and the window to wait over.
class PictureWindow
{
public:
    virtual void showPicture(QImage picture) = 0;
    virtual QWidget *pictureWindow() = 0;

protected:
    ~PictureWindow() = default;
};
