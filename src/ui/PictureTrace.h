// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class OpaqueMask;
class OutlineDocument;
class QImage;
class QWidget;

// Ctrl+T: the outline traced from the picture shown, with quorvane-outline trace's defaults.
// The canvas keeps its picture laid over the window's background, without its alpha, so the
// opaque pixels of a picture with alpha are taken as it is shown: a bit each, a 32nd of the
// picture. One without alpha the canvas keeps as it was, and is traced from there.
class PictureTrace
{
public:
    PictureTrace();
    ~PictureTrace();

    // Before the canvas takes the picture.
    void keep(const QImage &picture);

    // Replaces the outline by the outline of the largest opaque region of the picture shown,
    // as trace writes it for one file, in one step that undo takes back; a message over
    // parent when there is no picture or nothing in it to trace.
    void traceInto(OutlineDocument &document, const QImage &shown, QWidget *parent) const;

private:
    std::unique_ptr<const OpaqueMask> alphaOpaque_;
};
