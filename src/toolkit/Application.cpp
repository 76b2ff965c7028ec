// SPDX-License-Identifier: MIT
#include "toolkit/Application.h"

#include "toolkit/MessageBox.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStyleFactory>
#include <QTranslator>

namespace {

// Qt's own texts (the file dialogs, the message boxes' buttons) in the user's language, from
// the catalogues installed with Qt. The program's own texts are not translated.
void installQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    // A right-to-left catalogue would mirror every window; the fixed layouts and our own
    // texts read left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace

void setUpApplication()
{
    installQtTranslations();
    // Only the name: a display name would be appended to every window title on X11.
    QCoreApplication::setApplicationName(QString::fromUtf16(ApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    // One look everywhere: the window layout is fixed in size, and the overlay is pixel-exact.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A bad image is answered with a message box; the decoders' own complaints are not shown.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
}
