// SPDX-License-Identifier: MIT
#pragma once

class frmMain;
class frmTools;

// The keys that keep every command within reach of a keyboard, from either window and with
// or without a window manager:
//  - Ctrl+O, Ctrl+S and Ctrl+Q press Load Image, Save Collision Info and Exit, in both windows;
//  - Alt+F6 moves to the other window, as on Windows;
//  - F6 in the main window brings the ToolBar back, closed or not, and gives it the focus;
//    the main window's Ctrl+O and Ctrl+S bring a closed ToolBar back too.
// Each key presses the button, so that it runs the button's own handler, as a click does.
void wireShortcuts(frmMain &main, frmTools &tools);
