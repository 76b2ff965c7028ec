// SPDX-License-Identifier: MIT
// Times a program from its start until it has mapped a number of top-level windows on the
// X display, then ends it. Usage: window_wait COUNT PROGRAM [ARGS...]; prints microseconds.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_wait COUNT PROGRAM [ARGS...]\n");
        return 2;
    }
    const int wanted = std::atoi(argv[1]);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "window_wait: no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    // Waiting for a reply makes the server handle the event mask before the child starts;
    // otherwise an early window could be mapped unseen.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    // The clock starts before fork, so process creation and loading count too.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        // Reached only when execvp fails; _exit skips the exit handlers inherited from the parent.
        _exit(127);
    }
    int mapped = 0;
    while (mapped < wanted) {
        xcb_generic_event_t *event = xcb_wait_for_event(connection);
        // Null means the connection failed; the short count then leads to exit code 1 with nothing
        // printed.
        if (!event)
            break;
        // The top bit marks events sent by a client, so it is masked off.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            // Override-redirect windows, such as menus and tooltips, do not count. The window's
            // owner is not looked at.
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (!map->override_redirect && map->event == screen->root)
                ++mapped;
        }
        free(event);
    }
    // Taken before the kill, so ending the child is not timed.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (mapped < wanted)
        return 1;
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    return 0;
}
