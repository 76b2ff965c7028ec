// SPDX-License-Identifier: MIT
#include "support/RunningProgram.h"

#include "model/PolygonColVar.h"
#include "toolkit/PictureBox.h"
#include "toolkit/VScrollBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

void resetVertexState()
{
    PolygonColVar::Outline.reset();
}

// The comma expression makes the reset run before frmMain is constructed. The spy is attached
// after that but before show(), so an end request made while the window is being shown is counted.
RunningProgram::RunningProgram()
    : main_((resetVertexState(), std::make_unique<frmMain>())),
      endRequests_(&ProgramEnd::notifier(), &ProgramEnd::requested)
{
    main_->show();
    if (!QTest::qWaitForWindowExposed(main_.get()))
        qWarning("the main window did not appear");
}

RunningProgram::~RunningProgram() = default;

void RunningProgram::clickCanvasAt(QPoint pixel)
{
    PictureBox *canvas = main_->picMain;
    // Sent as an event: QTest::mouseMove takes (0, 0) for "the centre", and Qt drops a move
    // to where the pointer already is.
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), canvas->mapToGlobal(QPointF(pixel)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, pixel);
}

// The arrow's place depends on the style, so the style is asked for it with an option filled from
// the bar's present state.
void clickScrollBarArrow(VScrollBar *selector, bool lower)
{
    auto *bar = selector->findChild<QScrollBar *>();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect rect = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &option, lower ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine, bar);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
}
