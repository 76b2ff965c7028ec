// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PendingFrame.h"

// A dialog of Qt's that, like the program's windows, waits for its last frame to be answered
// before it hides (platform/PendingFrame.h).
template <typename Dialog>
class SettledHiding : public Dialog
{
public:
    using Dialog::Dialog;

    void setVisible(bool visible) override
    {
        if (!visible && this->isVisible())
            waitForPendingFrame(this->windowHandle());
        Dialog::setVisible(visible);
    }
};
