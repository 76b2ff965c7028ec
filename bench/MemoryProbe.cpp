// Peak resident memory of the program with an 8000 x 6000 bitmap loaded, shown and drawn on,
// against the idle program and the picture's own size. Usage: memory_probe BITMAP.
#include "files/PictureLoader.h"
#include "model/PolygonColVar.h"
#include "platform/Application.h"
#include "platform/PictureBox.h"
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
        std::fprintf(stderr, "usage: memory_probe BITMAP\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    setUpApplication();

    frmMain main;
    main.Show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    QTest::qWait(50);
    const long idle = statusKilobytes("VmHWM:");

    // What Load Image does after its dialog, then a repaint and an outline drawn over it.
    main.picMain->SetPicture(LoadPicture(QString::fromLocal8Bit(argv[1])));
    const QSize client = main.clientSizeShowingCanvas();
    main.setClientWidth(client.width());
    main.setClientHeight(client.height());
    QTest::qWait(100);
    main.repaint();
    using namespace PolygonColVar;
    const QSize size = main.picMain->size();
    for (int i = 0; i < 1000; ++i)
        Vertices.push_back({int16_t(i * 7 % size.width()), int16_t(i * 13 % size.height())});
    LastVertex = int16_t(Vertices.size() - 1);
    emit main.picMain->Click();
    QTest::qWait(100);
    main.repaint();

    const long loaded = statusKilobytes("VmHWM:");
    const long picture = long(size.width()) * size.height() * 4 / 1024;
    std::printf("{\"idle_kib\": %ld, \"loaded_kib\": %ld, \"picture_kib\": %ld}\n", idle, loaded, picture);
    return 0;
}
