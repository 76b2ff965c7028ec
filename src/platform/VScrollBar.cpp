/*
 * Passes Qt's valueChanged on as Change and turns wheel movement into single steps, so that sets,
 * keys and wheel notches all report through one signal.
 */
#include "platform/VScrollBar.h"

#include "platform/ToolkitError.h"

#include <QWheelEvent>

VScrollBar::VScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setRange(0, 0);
    setSingleStep(1);
    setPageStep(1);
    // Dragging the thumb changes Value once, when it is let go.
    setTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::valueChanged, this, &VScrollBar::Change);
}

void VScrollBar::SetMax(int max)
{
    setMaximum(max);
}

void VScrollBar::SetValue(int value)
{
    if (value < minimum() || value > maximum())
        throw ToolkitError(ToolkitErrorNumber::InvalidPropertyValue, "Invalid property value");
    setValue(value);
}

void VScrollBar::wheelEvent(QWheelEvent *event)
{
    // Fine-grained devices send fractions of a 120-unit notch. The rest is carried over, so deltas
    // of 50, 50 and 50 give one step up and leave 30.
    wheelRemainder_ += event->angleDelta().y();
    while (wheelRemainder_ >= QWheelEvent::DefaultDeltasPerStep) {
        wheelRemainder_ -= QWheelEvent::DefaultDeltasPerStep;
        triggerAction(SliderSingleStepSub);
    }
    while (wheelRemainder_ <= -QWheelEvent::DefaultDeltasPerStep) {
        wheelRemainder_ += QWheelEvent::DefaultDeltasPerStep;
        triggerAction(SliderSingleStepAdd);
    }
    event->accept();
}
