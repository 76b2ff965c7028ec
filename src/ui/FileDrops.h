// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>

class PictureWindow;
class QWidget;

// Files dropped on either window opened (ui/FileOpening.h), for as long as the windows live;
// on the text box too, which would otherwise paste the path (text dragged onto it stays its
// own).
void acceptFileDrops(PictureWindow &pictures, std::initializer_list<QWidget *> windows, QWidget *textBox);
