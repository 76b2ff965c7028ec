#include "platform/Application.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QStyleFactory>

void setUpApplication()
{
    // Only the name: a display name would be appended to every window title on X11.
    QCoreApplication::setApplicationName(QString::fromUtf16(ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // One look everywhere: the window layout is fixed in size, and the overlay is pixel-exact.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A bad image is answered with a message box; the decoders' own complaints are not shown.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
}
