#pragma once

#include "platform/CommonDialog.h"
#include "platform/Form.h"

#include <cstdint>
#include <memory>

class PictureBox;
class frmTools;

// The main window: the image canvas with the outline overlay, and the file dialog that the
// tool window's file commands use.
class frmMain : public Form
{
    Q_OBJECT

public:
    frmMain();
    ~frmMain() override;

    PictureBox *const picMain;
    CommonDialog CommonDialog1;

    // The last pointer position over the canvas, in image pixels.
    int16_t MouseX = 0;
    int16_t MouseY = 0;

    // Null until Form_Load has created it.
    frmTools *toolWindow() const { return toolWindow_.get(); }

protected:
    void Form_Load() override;

private:
    void picMain_MouseMove(float x, float y);
    void picMain_Click();

    std::unique_ptr<frmTools> toolWindow_;
};
