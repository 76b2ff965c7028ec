// SPDX-License-Identifier: MIT
#include "ui/PictureTrace.h"

#include "files/ReaderVertices.h"
#include "model/OutlineDocument.h"
#include "raster/Trace.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/MessageBox.h"

#include <QImage>

namespace {

const QString NothingToTrace = QStringLiteral("Nothing to Trace");

} // namespace

PictureTrace::PictureTrace() = default;
// Defined here because deleting the mask needs the complete OpaqueMask type.
PictureTrace::~PictureTrace() = default;

void PictureTrace::keep(const QImage &picture)
{
    // Dropped first, so that a picture without alpha is not traced from the mask of the one before
    // it.
    alphaOpaque_.reset();
    if (picture.hasAlphaChannel())
        alphaOpaque_ = std::make_unique<const OpaqueMask>(opaqueMask(picture, TraceOptions()));
}

void PictureTrace::traceInto(OutlineDocument &document, const QImage &shown, QWidget *parent) const
{
    if (shown.isNull()) {
        MsgBox(parent, QStringLiteral("No picture is loaded: load one with Load Image, then trace it."),
               MsgBoxIcon::None, NothingToTrace);
        return;
    }
    // Declared outside the block, which ends the busy cursor before a message box can open.
    std::vector<std::vector<quorvane::Vertex>> outlines;
    {
        // A large picture takes a while; a click given meanwhile was meant for the old outline.
        const BusyCursor busy;
        // The kept mask goes first, since the shown picture has lost its alpha; both masks are
        // made with the same default options.
        outlines = traceOutlines(alphaOpaque_ ? *alphaOpaque_ : opaqueMask(shown, TraceOptions()), TraceOptions());
    }
    if (outlines.empty()) {
        MsgBox(parent, QStringLiteral("No pixel is opaque, so there is nothing to trace."), MsgBoxIcon::None,
               NothingToTrace);
        return;
    }
    // Only the first outline is used, and the test above ensures that there is one.
    document.replace(modelVertices(outlines.front()));
}
