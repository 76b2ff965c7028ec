// SPDX-License-Identifier: MIT
#include "platform/DesktopHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Asks the window manager, as a pager asks: window managers that refuse to let a program
// raise its own window while another of its windows has the focus still do it.
void restack(xcb_connection_t *connection, xcb_window_t window, xcb_window_t sibling, uint32_t detail)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "_NET_RESTACK_WINDOW");
    message.data.data32[0] = 2; // source: a pager or other tool acting for the user
    message.data.data32[1] = sibling;
    message.data.data32[2] = detail;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

// Whether a window manager runs: it is the one client that may redirect the root's
// children's requests to itself.
bool redirectedByWindowManager(xcb_connection_t *connection, xcb_window_t root)
{
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    const bool redirected = !attributes || (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    free(attributes);
    return redirected;
}

} // namespace

void keepOffTaskBar(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Qt merges the states already on an unmapped window with its own when it maps it.
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskBar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skipTaskBar);
    xcb_flush(connection);
}

void detachFromOtherWindows(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    xcb_delete_property(connection, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

void raiseAbove(QWidget *window, QWidget *sibling)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const xcb_window_t upper = xcb_window_t(window->winId());
    const xcb_window_t lower = xcb_window_t(sibling->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (!redirectedByWindowManager(connection, root)) {
        // Nobody answers the request then, and the server stacks a window that is mapped later
        // above the others: the program stacks its windows itself, both being the root's
        // children.
        const uint32_t values[] = {lower, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, upper, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        xcb_flush(connection);
        return;
    }
    // Asked twice: the window directly above the sibling, then the sibling directly below the
    // window. fluxbox takes every restack request as "below the sibling", so the first one
    // puts the window under it and the second one puts it back on top; window managers that
    // follow the request do the first and find the second already done.
    restack(connection, upper, lower, XCB_STACK_MODE_ABOVE);
    restack(connection, lower, upper, XCB_STACK_MODE_BELOW);
    xcb_flush(connection);
}

void sizeInDevicePixels(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr);
    // WM_SIZE_HINTS: the flags, then four obsolete fields, the minimum, maximum and increment
    // sizes, ...; PResizeInc marks the increment.
    constexpr uint32_t resizeIncrement = 1u << 6;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 18 * 4) {
        uint32_t hints[18];
        memcpy(hints, xcb_get_property_value(reply), sizeof hints);
        if ((hints[0] & resizeIncrement) && (hints[9] > 1 || hints[10] > 1)) {
            hints[9] = hints[10] = 1;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
            // Qt sent the steps before its own request for the size: the size is asked for
            // again, now that any size may be given.
            const qreal ratio = window->devicePixelRatioF();
            const uint32_t size[] = {uint32_t(std::max(1, qRound(window->width() * ratio))),
                                     uint32_t(std::max(1, qRound(window->height() * ratio)))};
            xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_flush(connection);
        }
    }
    free(reply);
}
