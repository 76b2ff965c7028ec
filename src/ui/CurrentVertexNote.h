// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class CanvasNote;
class OutlineDocument;
class PictureBox;
class ScrollView;
struct OutlineChange;

// After every change of the current vertex its number shows for a second beside its marker, in
// the box the zoom level shows in; the overlay itself stays as it is.
class CurrentVertexNote : public QObject
{
public:
    CurrentVertexNote(const OutlineDocument &document, const PictureBox &canvas, ScrollView &view);

private:
    void follow(const OutlineChange &change);

    const OutlineDocument &document_;
    const PictureBox &canvas_;
    CanvasNote *const note_;
};
