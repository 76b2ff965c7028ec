// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Every command that adds a vertex refuses the same way once the outline has 32768: true, with
// its message box over parent.
bool refusedAsFull(QWidget *parent);
