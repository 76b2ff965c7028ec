// SPDX-License-Identifier: MIT
#pragma once

// Ends the process with status at once when it runs on Wayland, its streams flushed; call it
// when the program's own work is done and its windows are gone, before the application
// object ends. Qt 6.4's Wayland plugin can hang for ever as it stops its event threads at
// the application's end: a read one of them prepared is left open as the other is told to
// quit, and the other then waits for that read. Elsewhere it returns.
void endNowOnWayland(int status);
