// SPDX-License-Identifier: MIT
// The tool window's vertex editing: Add New Vertex and the selector, whose text box and scroll
// bar stay in step through each other's change notifications. Each handler writes one control.
#include "ui/frmTools.h"

#include "model/PolygonColVar.h"
#include "toolkit/MessageBox.h"
#include "toolkit/NumberConversion.h"
#include "toolkit/VScrollBar.h"
#include "ui/frmMain.h"

#include <QLineEdit>

#include <algorithm>

using namespace PolygonColVar;

void frmTools::cmdAddVertex_Click()
{
    if (isUnset(Vertices[LastVertex])) {
        MsgBox(this, QStringLiteral("Please set current vertex by clicking on the image before "
                                    "adding a new one."));
        return;
    }
    if (LastVertex == MaxLastVertex) {
        MsgBox(this, QStringLiteral("The outline already has the largest number of vertices, "
                                    "32768."));
        return;
    }
    const EditHistory::View before{CurrentVertex, mainForm.OverlayLast};
    const int16_t n = LastVertex + 1;
    LastVertex = n;
    CurrentVertex = n;
    Vertices.resize(size_t(n) + 1);
    // Max first: the text set below passes n on to the scroll bar, which must accept it.
    sclVerticeNum->SetMax(LastVertex);
    txtVertices->setText(QString::number(LastVertex));
    mainForm.History.appended(before, {n, mainForm.OverlayLast});
}

void frmTools::sclVerticeNum_Change()
{
    CurrentVertex = int16_t(sclVerticeNum->Value());
    txtVertices->setText(QString::number(CurrentVertex));
}

void frmTools::txtVertices_Change()
{
    const QString text = txtVertices->text();
    if (text.isEmpty())
        return;
    // A number outside the list selects its nearest end and is rewritten, so neither the
    // selection nor the text box ever names a vertex that does not exist.
    const qint64 typed = lenientFloor(text);
    CurrentVertex = int16_t(std::clamp<qint64>(typed, 0, LastVertex));
    sclVerticeNum->SetValue(CurrentVertex);
    if (typed != CurrentVertex)
        txtVertices->setText(QString::number(CurrentVertex));
}
