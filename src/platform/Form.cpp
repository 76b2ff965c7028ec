/*
 * Top-level windows enter themselves in one shared list, which decides when the program ends. Show
 * runs Form_Load on its first call only; closeEvent looks through the list and, when no other form
 * is visible, calls EndProgram, which hides them all and emits requested.
 */
#include "platform/Form.h"

#include "platform/DesktopHints.h"
#include "platform/ScreenFit.h"
#include "platform/Twips.h"

#include <QCloseEvent>

#include <algorithm>
#include <vector>

namespace {

std::vector<Form *> &allForms()
{
    // Built on first use, so it exists before the first form's constructor adds to it.
    static std::vector<Form *> forms;
    return forms;
}

} // namespace

ProgramEnd &ProgramEnd::notifier()
{
    static ProgramEnd instance;
    return instance;
}

Form::Form(Qt::WindowFlags flags) : QWidget(nullptr, flags)
{
    allForms().push_back(this);
}

Form::~Form()
{
    std::erase(allForms(), this);
}

void Form::Show()
{
    // Set before Form_Load runs, so a Show from inside it does not load again.
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    // keepOffTaskBar is called only before show() has created the native window.
    const bool toolWindow = windowType() == Qt::Tool;
    if (toolWindow && !testAttribute(Qt::WA_WState_Created))
        keepOffTaskBar(this);
    keepOnScreen(this);
    show();
    if (toolWindow)
        detachFromOtherWindows(this);
    activateWindow();
}

void Form::setClientWidth(int pixels)
{
    // A width of 0 or -5 becomes 1.
    resize(std::max(1, pixels), height());
    keepOnScreen(this);
}

void Form::setClientHeight(int pixels)
{
    resize(width(), std::max(1, pixels));
    keepOnScreen(this);
}

void Form::layOutInTwips(int left, int top, int width, int height,
                         std::initializer_list<Placement> controls)
{
    setGeometry(twipsToPixels(left, top, width, height));
    for (const Placement &p : controls)
        p.control->setGeometry(twipsToPixels(p.left, p.top, p.width, p.height));
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    // This form is still visible during its own close event, so it is left out; hidden forms do
    // not count.
    const bool anotherIsOpen = std::any_of(allForms().begin(), allForms().end(),
                                           [this](Form *f) { return f != this && f->isVisible(); });
    if (!anotherIsOpen)
        EndProgram();
}

void Form::EndProgram()
{
    for (Form *form : allForms())
        form->hide();
    emit ProgramEnd::notifier().requested();
}
