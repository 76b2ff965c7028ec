// SPDX-License-Identifier: MIT
#include "toolkit/VScrollBar.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Qt scrolls by several steps a wheel notch, by the desktop's setting; here a notch is one step.
class OneStepScrollBar : public QScrollBar
{
public:
    explicit OneStepScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent) {}

protected:
    void wheelEvent(QWheelEvent *event) override
    {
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

private:
    int wheelRemainder_ = 0;
};

} // namespace

VScrollBar::VScrollBar(QWidget *parent) : QWidget(parent), control_(new OneStepScrollBar(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addWidget(control_);
    control_->setRange(0, 0);
    control_->setSingleStep(1);
    control_->setPageStep(1);
    // Dragging the thumb changes Value once, when it is let go.
    control_->setTracking(false);
    control_->setFocusPolicy(Qt::StrongFocus);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(control_);
    connect(control_, &QAbstractSlider::valueChanged, this, &VScrollBar::Change);
}

int VScrollBar::Min() const
{
    return control_->minimum();
}

int VScrollBar::Max() const
{
    return control_->maximum();
}

int VScrollBar::Value() const
{
    return control_->value();
}

void VScrollBar::SetMax(int max)
{
    control_->setMaximum(max);
}

bool VScrollBar::SetValue(int value)
{
    if (value < Min() || value > Max())
        return false;
    control_->setValue(value);
    return true;
}

// Screen readers meet Qt's control, not this frame around it: it carries the name given here.
void VScrollBar::showEvent(QShowEvent *)
{
    control_->setAccessibleName(accessibleName());
}
