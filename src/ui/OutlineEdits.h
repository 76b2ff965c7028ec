// SPDX-License-Identifier: MIT
#pragma once

#include "model/EditHistory.h"

#include <QString>

class QWidget;
class frmMain;

// The edits of the vertex list that come from neither the canvas nor the selector: undo, redo
// and opening an outline. Each leaves the list, the selection, the selector and the overlay in
// step, as a click or Add New Vertex would.
void UndoEdit(frmMain &mainForm);
void RedoEdit(frmMain &mainForm);

// Replaces the outline by a collision file's, selects its last vertex and draws it at once. Any
// failure shows "Error opening File" over parent and changes nothing.
void OpenOutline(frmMain &mainForm, const QString &path, QWidget *parent);

// The selector and the overlay brought in step with the vertex list after it was written back:
// the selector shows CurrentVertex within 0..LastVertex, and the overlay is drawn from vertices
// 0..view.overlayLast.
void showEditedOutline(frmMain &mainForm, const EditHistory::View &view);
