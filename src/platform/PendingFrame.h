// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

// Hides a window through hide once the compositor has answered the last frame the window
// showed, painting nothing meanwhile; it waits a second at most. Qt 6.4's Wayland plugin frees
// the request for that answer twice when a window is hidden just as the answer comes in,
// which aborts the program; a window hidden with no frame outstanding is safe. Elsewhere,
// and for a window not on the screen, it hides at once.
void hideWithNoFramePending(QWidget &window, const std::function<void()> &hide);
