// SPDX-License-Identifier: MIT
#pragma once

class frmMain;
class frmTools;

// Undo and redo from the keyboard (the desktop's own keys: Ctrl+Z, and Ctrl+Shift+Z, with Ctrl+Y
// too on Windows) in either window, and files dropped on either window opened, for as long as
// the windows live.
void installEditShortcuts(frmMain &mainForm, frmTools &toolWindow);
