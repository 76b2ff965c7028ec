// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PendingFrame.h"

// A dialog of Qt's that, like the program's windows, hides only with no frame of it on its way
// to the screen (platform/PendingFrame.h).
template <typename Dialog>
class SettledHiding : public Dialog
{
public:
    using Dialog::Dialog;

    void setVisible(bool visible) override
    {
        if (visible || !this->isVisible())
            Dialog::setVisible(visible);
        else
            hideWithNoFramePending(*this, [this] { Dialog::setVisible(false); });
    }
};
