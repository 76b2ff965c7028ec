// SPDX-License-Identifier: MIT
#pragma once

// What the program and its tests set on the application before any window exists.
void setUpApplication();
