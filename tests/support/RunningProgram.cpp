#include "support/RunningProgram.h"

#include "model/PolygonColVar.h"
#include "platform/PictureBox.h"

#include <QTest>

void resetVertexState()
{
    PolygonColVar::Vertices.clear();
    PolygonColVar::LastVertex = 0;
    PolygonColVar::CurrentVertex = 0;
}

RunningProgram::RunningProgram()
    : main_((resetVertexState(), std::make_unique<frmMain>())),
      endRequests_(&ProgramEnd::notifier(), &ProgramEnd::requested)
{
    main_->Show();
    if (!QTest::qWaitForWindowExposed(main_.get()))
        qWarning("the main window did not appear");
}

RunningProgram::~RunningProgram() = default;

void RunningProgram::clickCanvasAt(QPoint pixel)
{
    PictureBox *canvas = main_->picMain;
    // Qt drops a move to where the pointer already is: arrive from the next pixel.
    QTest::mouseMove(canvas, pixel + QPoint(1, 0));
    QTest::mouseMove(canvas, pixel);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, pixel);
}
