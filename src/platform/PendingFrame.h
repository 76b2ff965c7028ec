// SPDX-License-Identifier: MIT
#pragma once

class QWindow;

// Waits, for a second at most, until the compositor has answered the last frame a window
// showed. Qt 6.4's Wayland plugin frees the request for that answer twice when the window is
// hidden just as the answer comes in, which aborts the program; a window hidden with no
// frame outstanding is safe. Elsewhere, and for a window not on the screen, it returns at once.
void waitForPendingFrame(QWindow *window);
