// SPDX-License-Identifier: MIT
// The tool window's vertex editing: Add New Vertex and the selector, whose text box and scroll
// bar stay in step through each other's change notifications, and follow the document's edits
// through the same chain. Each handler writes one control.
#include "ui/frmTools.h"

#include "model/PolygonColVar.h"
#include "toolkit/MessageBox.h"
#include "toolkit/NumberConversion.h"
#include "toolkit/VScrollBar.h"
#include "ui/OutlineLimits.h"

#include <QLineEdit>

#include <algorithm>

using namespace PolygonColVar;

void frmTools::cmdAddVertex_Click()
{
    if (isUnset(Outline.Vertices()[size_t(Outline.LastVertex())])) {
        MsgBox(this, QStringLiteral("Please set current vertex by clicking on the image before "
                                    "adding a new one."));
        return;
    }
    if (!refusedAsFull(this))
        Outline.append();
}

void frmTools::sclVerticeNum_Change()
{
    Outline.select(int16_t(sclVerticeNum->Value()));
    txtVertices->setText(QString::number(Outline.CurrentVertex()));
}

void frmTools::txtVertices_Change()
{
    const QString text = txtVertices->text();
    if (text.isEmpty())
        return;
    // A number outside the list selects its nearest end and is rewritten, so neither the
    // selection nor the text box ever names a vertex that does not exist.
    const qint64 typed = lenientFloor(text);
    Outline.select(int16_t(std::clamp<qint64>(typed, 0, Outline.LastVertex())));
    sclVerticeNum->SetValue(Outline.CurrentVertex());
    if (typed != Outline.CurrentVertex())
        txtVertices->setText(QString::number(Outline.CurrentVertex()));
}

// An edit's new selection or list length, through the selector's own chain: Max first while
// the list grows, so that the text's chain can pass the index on to the scroll bar (as Add New
// Vertex needs it); last while it shrinks, so that Value never lies beyond it.
void frmTools::showSelection(const OutlineChange &change)
{
    if (!change.selection && !change.wholeList)
        return;
    const bool grows = Outline.LastVertex() >= sclVerticeNum->Max();
    if (grows)
        sclVerticeNum->SetMax(Outline.LastVertex());
    txtVertices->setText(QString::number(Outline.CurrentVertex()));
    if (!grows)
        sclVerticeNum->SetMax(Outline.LastVertex());
}
