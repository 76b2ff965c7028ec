// SPDX-License-Identifier: MIT
// The least a Qt Widgets program does to show two windows: the yardstick for start-up time.
// With --text, one window carries a caption, so the yardstick also pays for the font set-up
// that any window showing text needs.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QWidget first;
    QWidget second;
    first.resize(306, 196);
    second.resize(227, 94);
    if (withText)
        new QLabel(QStringLiteral("Current Vertex:"), &second);
    second.show();
    first.show();
    return app.exec();
}
