// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

#include <initializer_list>

class QWidget;

// The font for a window of fixed-size controls: of the given font's family and a few narrow
// sans families that are installed, the one whose largest pixel size (no larger than the given
// font's) still fits every caption inside its button or label. The usual desktop fonts are too
// wide for this layout at their normal size.
QFont fontFittingCaptions(const QFont &font, std::initializer_list<QWidget *> controls);

// Whether the caption of a button or label fits inside it in the given font.
bool captionFits(const QWidget *control, const QFont &font);
