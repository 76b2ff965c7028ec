// SPDX-License-Identifier: MIT
// Peak resident memory of the whole program around one load. Usage: memory_probe PICTURE.
// Prints a JSON object: idle_kib, the peak of the program shown without a picture; load_kib,
// the peak once the file is decoded and set as the canvas's picture (or refused), before the
// window is fitted to it; shown_kib, the peak once the window is fitted, repainted and an
// outline of 1000 vertices drawn; picture_kib, the picture's 32-bit size; budget_kib, what one
// load may take (files/PictureBudget.h); refused.
#include "files/PictureLoader.h"
#include "model/PolygonColVar.h"
#include "toolkit/Application.h"
#include "toolkit/PictureBox.h"
#include "platform/ToolkitError.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: memory_probe PICTURE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setUpApplication();

    frmMain main;
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    QTest::qWait(50);
    const long idle = statusKilobytes("VmHWM:");

    // What Load Image does after its dialog.
    bool refused = false;
    try {
        main.picMain->SetPicture(LoadPicture(QString::fromLocal8Bit(argv[1])));
    } catch (const ToolkitError &) {
        refused = true;
    }
    const long loaded = statusKilobytes("VmHWM:");

    // Then the window fitted to it, a repaint and an outline drawn over it.
    main.setClientSize(main.clientSizeShowingCanvas());
    QTest::qWait(100);
    main.repaint();
    using namespace PolygonColVar;
    const QSize size = main.picMain->size();
    std::vector<Vertex> outline = Outline.Vertices();
    for (int i = 0; i < 1000; ++i)
        outline.push_back({int16_t(i * 7 % size.width()), int16_t(i * 13 % size.height())});
    Outline.reset(std::move(outline));
    emit main.picMain->Click();
    QTest::qWait(100);
    main.repaint();

    const long shown = statusKilobytes("VmHWM:");
    const long picture = refused ? 0 : long(size.width()) * size.height() * 4 / 1024;
    std::printf("{\"idle_kib\": %ld, \"load_kib\": %ld, \"shown_kib\": %ld, \"picture_kib\": %ld, "
                "\"budget_kib\": %lld, \"refused\": %s}\n",
                idle, loaded, shown, picture, (long long)(LoadByteLimit >> 10), refused ? "true" : "false");
    return 0;
}
