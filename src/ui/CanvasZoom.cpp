// SPDX-License-Identifier: MIT
#include "ui/CanvasZoom.h"

#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/ScrollView.h"
#include "raster/OutlineOverlay.h"
#include "ui/frmMain.h"

#include <QLabel>
#include <QShortcut>
#include <QTimer>

#include <cstdlib>

namespace {

// How long the level stays on the canvas after a change, as image viewers show it.
constexpr int IndicatorMs = 1000;

// The level in a small translucent box over the canvas's top-left corner, that lets the
// pointer through to the canvas.
class ZoomIndicator : public QLabel
{
public:
    explicit ZoomIndicator(QWidget *view) : QLabel(view)
    {
        setObjectName(QStringLiteral("zoomIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 160); color: white; padding: 3px 8px;"
                                     " border-radius: 4px;"));
        hide_.setSingleShot(true);
        hide_.setInterval(IndicatorMs);
        connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
        hide();
    }

    void showLevel(ZoomLevel level)
    {
        setText(level.out > 1 ? QStringLiteral("1/%1").arg(level.out) : QStringLiteral("%1%").arg(level.in * 100));
        adjustSize();
        move(8, 8);
        show();
        raise();
        hide_.start();
    }

private:
    QTimer hide_;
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

ZoomIndicator *indicatorOf(frmMain &mainForm)
{
    return mainForm.canvasView()->viewport()->findChild<ZoomIndicator *>(QString(), Qt::FindDirectChildrenOnly);
}

// The middle of what the view shows of the canvas.
QPointF shownMiddle(frmMain &mainForm)
{
    ScrollView *view = mainForm.canvasView();
    const QRect shown = view->viewport()->rect() & mainForm.picMain->geometry();
    return QRectF(shown).center();
}

void addKeys(frmMain &mainForm, const QList<QKeySequence> &keys, void (*zoom)(frmMain &))
{
    for (const QKeySequence &sequence : keys) {
        auto *shortcut = new QShortcut(sequence, &mainForm);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &mainForm, [zoom, &mainForm] { zoom(mainForm); });
    }
}

void zoomIn(frmMain &mainForm)
{
    ZoomCanvas(mainForm, ZoomLevels::larger(mainForm.picMain->Zoom()), shownMiddle(mainForm));
}

void zoomOut(frmMain &mainForm)
{
    ZoomCanvas(mainForm, ZoomLevels::smaller(mainForm.picMain->Zoom(), LowestZoom(mainForm)), shownMiddle(mainForm));
}

void zoomOneToOne(frmMain &mainForm)
{
    ZoomCanvas(mainForm, ZoomLevels::OneToOne, shownMiddle(mainForm));
}

void zoomToFit(frmMain &mainForm)
{
    ZoomCanvas(mainForm, LowestZoom(mainForm), shownMiddle(mainForm));
}

} // namespace

ZoomLevel LowestZoom(const frmMain &mainForm)
{
    const QSize canvas = mainForm.picMain->CanvasSize();
    const QSize room = mainForm.canvasView()->size();
    return ZoomLevels::fitting(canvas.width(), canvas.height(), room.width(), room.height());
}

void ZoomCanvas(frmMain &mainForm, ZoomLevel level, QPointF inView)
{
    PictureBox &canvas = *mainForm.picMain;
    ScrollView &view = *mainForm.canvasView();
    const ZoomLevel before = canvas.Zoom();
    if (level != before) {
        auto *anchor = view.findChild<ZoomAnchor *>(QStringLiteral("zoomAnchor"), Qt::FindDirectChildrenOnly);
        const QPointF picture = anchor ? anchor->pictureUnder(canvas, inView)
                                       : (inView - QPointF(canvas.pos())) * before.out / before.in;
        canvas.SetZoom(level);
        view.scrollToShow(picture * level.in / level.out, inView);
        if (anchor)
            anchor->keep(canvas, picture, inView);
        // The canvas cannot scale the ink it drew at 1:1: the overlay again from the list, as
        // the last drawing left it.
        if (before.isOneToOne() && mainForm.OverlayLast >= 0) {
            canvas.Cls();
            const PictureBox::DrawingBatch batch(canvas);
            drawOutlineOverlay(canvas, PolygonColVar::Vertices, int16_t(mainForm.OverlayLast));
        }
    }
    if (ZoomIndicator *indicator = indicatorOf(mainForm))
        indicator->showLevel(level);
}

void installCanvasZoom(frmMain &mainForm)
{
    new ZoomIndicator(mainForm.canvasView()->viewport());
    new ZoomAnchor(mainForm.canvasView());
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
    addKeys(mainForm, distinct(in), zoomIn);
    addKeys(mainForm, distinct(out), zoomOut);
    addKeys(mainForm, {QKeySequence(Qt::CTRL | Qt::Key_0)}, zoomOneToOne);
    addKeys(mainForm, {QKeySequence(Qt::CTRL | Qt::Key_9)}, zoomToFit);
    QObject::connect(mainForm.canvasView(), &ScrollView::zoomWheel, &mainForm, [&mainForm](int steps, QPointF at) {
        ZoomLevel level = mainForm.picMain->Zoom();
        for (int i = 0; i < std::abs(steps); ++i)
            level = steps > 0 ? ZoomLevels::larger(level) : ZoomLevels::smaller(level, LowestZoom(mainForm));
        ZoomCanvas(mainForm, level, at);
    });
}
