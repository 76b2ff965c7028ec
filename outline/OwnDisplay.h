// SPDX-License-Identifier: MIT
#pragma once

// Makes the Qt application that the tool creates next draw offscreen at scale 1, whatever the
// desktop's settings in the environment say: a picture rendered in a script is the same on
// every machine, and no display (or its absence) can stop the tool. Call before the
// application exists.
void useOwnDisplay();
