// SPDX-License-Identifier: MIT
#include "ui/CanvasZoom.h"

#include "model/PolygonColVar.h"
#include "toolkit/CanvasNote.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "ui/OverlayView.h"

#include <QAction>

#include <cstdlib>
#include <initializer_list>

// The level in a small translucent box over the canvas's top-left corner.
class ZoomIndicator : public CanvasNote
{
public:
    explicit ZoomIndicator(QWidget *view) : CanvasNote(QStringLiteral("zoomIndicator"), view) {}

    void showLevel(ZoomLevel level)
    {
        showNote(level.out > 1 ? QStringLiteral("1/%1").arg(level.out) : QStringLiteral("%1%").arg(level.in * 100),
                 QPoint(8, 8));
    }
};

// The exact picture point that the last zoom kept under its point of the view. Each zoom's
// scroll is rounded to whole screen pixels; zooming again about the same point starts from
// this point rather than from the rounded scroll, so that steps in and out do not drift.
class ZoomAnchor : public QObject
{
public:
    explicit ZoomAnchor(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("zoomAnchor")); }

    // The picture point under inView: the kept one while nothing has moved since the last
    // zoom about inView, otherwise the one the canvas's position gives.
    QPointF pictureUnder(const PictureBox &canvas, QPointF inView) const
    {
        if (kept_ && inView == inView_ && canvas.Zoom() == level_ && canvas.pos() == canvasAt_)
            return picture_;
        const ZoomLevel level = canvas.Zoom();
        return (inView - QPointF(canvas.pos())) * level.out / level.in;
    }
    void keep(const PictureBox &canvas, QPointF picture, QPointF inView)
    {
        kept_ = true;
        picture_ = picture;
        inView_ = inView;
        level_ = canvas.Zoom();
        canvasAt_ = canvas.pos();
    }

private:
    bool kept_ = false;
    QPointF picture_, inView_;
    ZoomLevel level_;
    // Where the canvas was left: the view scrolled since, or the window changed, when not.
    QPoint canvasAt_;
};


CanvasZoom::CanvasZoom(PictureBox &canvas, ScrollView &view, OverlayView &overlay, QWidget *window)
    : QObject(window), zoomIn(new QAction(QStringLiteral("Zoom In"), window)),
      zoomOut(new QAction(QStringLiteral("Zoom Out"), window)),
      zoomOneToOne(new QAction(QStringLiteral("Actual Size"), window)),
      zoomToFit(new QAction(QStringLiteral("Fit to Window"), window)), canvas_(canvas), view_(view),
      overlay_(overlay), indicator_(new ZoomIndicator(view.viewport())), anchor_(new ZoomAnchor(&view))
{
    QList<QKeySequence> in = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    in << QKeySequence(Qt::CTRL | Qt::Key_Plus) << QKeySequence(Qt::CTRL | Qt::Key_Equal);
    QList<QKeySequence> out = QKeySequence::keyBindings(QKeySequence::ZoomOut);
    out << QKeySequence(Qt::CTRL | Qt::Key_Minus);
    const auto distinct = [](QList<QKeySequence> keys) {
        QList<QKeySequence> once;
        for (const QKeySequence &key : keys)
            if (!once.contains(key))
                once << key;
        return once;
    };
    zoomIn->setShortcuts(distinct(in));
    zoomOut->setShortcuts(distinct(out));
    zoomOneToOne->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    zoomToFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    connect(zoomIn, &QAction::triggered, this, [this] { zoomTo(ZoomLevels::larger(canvas_.Zoom()), shownMiddle()); });
    connect(zoomOut, &QAction::triggered, this,
            [this] { zoomTo(ZoomLevels::smaller(canvas_.Zoom(), lowest()), shownMiddle()); });
    connect(zoomOneToOne, &QAction::triggered, this, [this] { zoomTo(ZoomLevels::OneToOne, shownMiddle()); });
    connect(zoomToFit, &QAction::triggered, this, [this] { zoomTo(lowest(), shownMiddle()); });
    for (QAction *action : {zoomIn, zoomOut, zoomOneToOne, zoomToFit}) {
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
    }
    connect(&view, &ScrollView::zoomWheel, this, [this](int steps, QPointF at) {
        ZoomLevel level = canvas_.Zoom();
        for (int i = 0; i < std::abs(steps); ++i)
            level = steps > 0 ? ZoomLevels::larger(level) : ZoomLevels::smaller(level, lowest());
        zoomTo(level, at);
    });
}

QPointF CanvasZoom::shownMiddle() const
{
    const QRect shown = view_.viewport()->rect() & canvas_.geometry();
    return QRectF(shown).center();
}

ZoomLevel CanvasZoom::lowest() const
{
    const QSize canvas = canvas_.CanvasSize();
    const QSize room = view_.size();
    return ZoomLevels::fitting(canvas.width(), canvas.height(), room.width(), room.height());
}

void CanvasZoom::zoomTo(ZoomLevel level, QPointF inView)
{
    const ZoomLevel before = canvas_.Zoom();
    if (level != before) {
        const QPointF picture = anchor_->pictureUnder(canvas_, inView);
        canvas_.SetZoom(level);
        view_.scrollToShow(picture * level.in / level.out, inView);
        anchor_->keep(canvas_, picture, inView);
        // The canvas cannot scale the ink it drew at 1:1: the overlay again from the document.
        if (before.isOneToOne() && PolygonColVar::Outline.overlayLast() >= 0)
            overlay_.redraw();
        // A click where the pointer rests is on the pixel shown under it now.
        canvas_.followPointer();
    }
    indicator_->showLevel(level);
}
