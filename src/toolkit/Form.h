// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <initializer_list>

// A top-level window with the lifecycle the program relies on:
//  - Form_Load runs once, after the controls exist and before the window first appears;
//  - a close box only hides its window, so a closed window keeps its state and can be shown
//    again, and the program ends when no window is left open (Qt's own rule does not count
//    tool windows and would end it early);
//  - EndProgram makes every window vanish at once, without close notifications;
//  - a shown window stays on a screen when the screens change under it.
class Form : public QWidget
{
    Q_OBJECT

public:
    explicit Form(Qt::WindowFlags flags);
    ~Form() override;

    // Showing the window, by show() or any other of Qt's ways, runs Form_Load first the first
    // time, and makes it the active window (unless it takes no focus for now,
    // Qt::WindowDoesNotAcceptFocus), modeless and on the screen. A tool window is kept off the
    // task bar and independent of the other windows.
    void setVisible(bool visible) override;

    // Sets the size of the client area, as far as the screen has room for it with the frame,
    // and moves the window as far as it takes to keep it on the screen.
    void setClientSize(QSize pixels);

    static void EndProgram();

protected:
    virtual void Form_Load() {}
    // When the screens change under a shown window: keeps it on a screen, frame included.
    virtual void fitToScreen();
    void closeEvent(QCloseEvent *event) override;

    struct Placement {
        QWidget *control;
        int left, top, width, height; // twips
    };
    // Places the client area and the controls; window and control positions are in twips.
    void layOutInTwips(int left, int top, int width, int height,
                       std::initializer_list<Placement> controls);

private:
    bool loaded_ = false;
};

// Raised when the program is to end: its main loop listens.
class ProgramEnd : public QObject
{
    Q_OBJECT

public:
    static ProgramEnd &notifier();

signals:
    void requested();
};
