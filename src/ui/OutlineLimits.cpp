// SPDX-License-Identifier: MIT
#include "ui/OutlineLimits.h"

#include "model/PolygonColVar.h"
#include "toolkit/MessageBox.h"

// Compares the shared outline's last index with the limit; below it, returns false and shows
// nothing.
bool refusedAsFull(QWidget *parent)
{
    if (PolygonColVar::Outline.LastVertex() < PolygonColVar::MaxLastVertex)
        return false;
    MsgBox(parent, QStringLiteral("The outline already has the largest number of vertices, 32768."));
    return true;
}
