// SPDX-License-Identifier: MIT
// Times a program from its start until the X screen shows a picture whole in its main window,
// then ends it. Usage: frame_wait PICTURE PROGRAM [ARGS...]; prints microseconds.
// With --line instead of PICTURE: until the program writes its first line to standard output.
//
// The picture counts as shown when the main window ("Quorvane Program") has been fitted to it
// (as large as the picture, or the screen, within Margin) and three rows of its client area,
// its first, its middle and its last above the scroll bars, hold the picture's own pixels
// everywhere no other window of the program lies over them. The program paints a frame whole
// before it hands it to the X server, so rows at its top and bottom show that the frame is
// there. The screen is read from outside the program: nothing in it is timed or changed.
#include "files/PictureLoader.h"
#include "platform/ToolkitError.h"

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto GiveUp = std::chrono::seconds(60);
// Room for the scroll bars along the right and bottom edges of the client area.
constexpr int Margin = 64;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> owned(T *reply)
{
    return {reply, &std::free};
}

std::string_view windowName(xcb_connection_t *x, xcb_window_t window, std::string &storage)
{
    auto reply = owned(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
    storage.clear();
    if (reply)
        storage.assign(static_cast<const char *>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
    return storage;
}

// Where the window lies on the screen; empty once it is gone.
QRect onScreen(xcb_connection_t *x, xcb_window_t root, xcb_window_t window)
{
    auto geometry = owned(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    auto at = owned(xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, window, root, 0, 0), nullptr));
    if (!geometry || !at)
        return {};
    return {at->dst_x, at->dst_y, geometry->width, geometry->height};
}

class Screen
{
public:
    Screen(xcb_connection_t *x, xcb_screen_t *screen) : x_(x), screen_(screen) {}

    // The program's top-level windows as they are mapped and unmapped; the main window by
    // its name.
    void takeEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x_)) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect && map->event == screen_->root) {
                    std::string name;
                    if (windowName(x_, map->window, name) == "Quorvane Program")
                        main_ = map->window;
                    else
                        others_[map->window] = true;
                }
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto *unmap = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
                others_.erase(unmap->window);
                if (unmap->window == main_)
                    main_ = XCB_NONE;
            }
            std::free(event);
        }
    }

    bool showsWhole(const QImage &picture) const
    {
        if (main_ == XCB_NONE)
            return false;
        const QRect window = onScreen(x_, screen_->root, main_);
        const QSize fitted = picture.size().boundedTo({screen_->width_in_pixels, screen_->height_in_pixels});
        if (window.width() < fitted.width() - Margin || window.height() < fitted.height() - Margin)
            return false;
        const QRect visible = QRect(QPoint(0, 0), window.size() - QSize(Margin, Margin)) & picture.rect();
        std::vector<QRect> over;
        for (const auto &[other, mapped] : others_)
            over.push_back(onScreen(x_, screen_->root, other).translated(-window.topLeft()));
        for (const int y : {visible.top(), visible.center().y(), visible.bottom()})
            if (!rowShows(picture, visible, y, over))
                return false;
        return true;
    }

private:
    bool rowShows(const QImage &picture, const QRect &visible, int y, const std::vector<QRect> &over) const
    {
        auto row = owned(xcb_get_image_reply(
            x_, xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, main_, 0, int16_t(y), uint16_t(visible.width()), 1, ~0u),
            nullptr));
        if (!row || row->depth != 24 || xcb_get_image_data_length(row.get()) < visible.width() * 4)
            return false;
        const auto *shown = reinterpret_cast<const uint32_t *>(xcb_get_image_data(row.get()));
        const auto *wanted = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < visible.width(); ++x) {
            const bool covered = std::any_of(over.begin(), over.end(), [x, y](const QRect &r) { return r.contains(x, y); });
            if (!covered && (shown[x] & 0xffffffu) != (wanted[x] & 0xffffffu))
                return false;
        }
        return true;
    }

    xcb_connection_t *x_;
    xcb_screen_t *screen_;
    xcb_window_t main_ = XCB_NONE;
    std::map<xcb_window_t, bool> others_;
};

long long microseconds(Clock::duration elapsed)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}


int untilLine(char *program[])
{
    int out[2];
    if (pipe(out) != 0)
        return 2;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(program[0], program);
        _exit(127);
    }
    close(out[1]);
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
    }
    const auto elapsed = Clock::now() - start;
    int status = 0;
    waitpid(child, &status, 0);
    if (c != '\n' || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 1;
    std::printf("%lld\n", microseconds(elapsed));
    return 0;
}

int untilShown(const char *picturePath, char *program[])
{
    QImage picture;
    try {
        picture = LoadPicture(QString::fromLocal8Bit(picturePath));
    } catch (const ToolkitError &error) {
        std::fprintf(stderr, "frame_wait: %s: %s\n", picturePath, error.what());
        return 2;
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "frame_wait: no X display\n");
        return 2;
    }
    xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    // No window shows more than the screen holds: the rest of the picture's memory goes back
    // before the program starts, and so does not weigh on how the program takes its own.
    picture = picture.copy(QRect(0, 0, root->width_in_pixels, root->height_in_pixels) & picture.rect());
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root->root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    Screen screen(x, root);

    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, program[0], nullptr, nullptr, program, environ) != 0) {
        std::fprintf(stderr, "frame_wait: cannot start %s\n", program[0]);
        return 2;
    }
    bool shown = false;
    bool ended = false;
    while (!shown && !ended && Clock::now() - start < GiveUp) {
        screen.takeEvents();
        shown = screen.showsWhole(picture);
        // A look every millisecond: a few short requests, next to nothing for the X server.
        if (!shown)
            usleep(1000);
        ended = ended || waitpid(child, nullptr, WNOHANG) == child;
    }
    const auto elapsed = Clock::now() - start;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    xcb_disconnect(x);
    if (!shown) {
        std::fprintf(stderr, "frame_wait: the picture was not shown whole\n");
        return 1;
    }
    std::printf("%lld\n", microseconds(elapsed));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_wait PICTURE|--line PROGRAM [ARGS...]\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--line") == 0)
        return untilLine(argv + 2);
    return untilShown(argv[1], argv + 2);
}
