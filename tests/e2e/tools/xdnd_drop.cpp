// SPDX-License-Identifier: MIT
// Drops files on a window through the X drag-and-drop protocol (XDND), as a file manager does:
// enter, position, the target's status, drop, the data asked for as text/uri-list, finished.
// Usage: xdnd_drop WINDOW ROOT_X ROOT_Y PATH...; exit status 0 once the target has finished
// and taken the drop, 1 when it refused it, 2 on any other failure.
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Shared by the helpers below, so main must connect before it calls atom, send or nextEvent.
xcb_connection_t *connection;

// Asks the server for the number of a name, creating it if no client has used it yet. A failed
// request gives XCB_ATOM_NONE.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

void send(xcb_window_t target, xcb_atom_t type, uint32_t l0, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = type;
    message.data.data32[0] = l0;
    message.data.data32[1] = l1;
    message.data.data32[2] = l2;
    message.data.data32[3] = l3;
    message.data.data32[4] = l4;
    // An empty event mask delivers the message to the client that created the target window.
    // Without the flush it could stay buffered while the main loop waits for an answer.
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

// The next event, or null after ten seconds.
xcb_generic_event_t *nextEvent()
{
    // Events already read off the socket lie in xcb's queue, where poll cannot see them, so the
    // queue is asked before waiting.
    if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        return event;
    pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0)
        return nullptr;
    return xcb_poll_for_event(connection);
}

int fail(const char *why)
{
    std::fprintf(stderr, "xdnd_drop: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5)
        return fail("usage: xdnd_drop WINDOW ROOT_X ROOT_Y PATH...");
    const auto target = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const auto x = uint32_t(std::atoi(argv[2])), y = uint32_t(std::atoi(argv[3]));
    std::string uris;
    for (int i = 4; i < argc; ++i)
        uris += std::string("file://") + argv[i] + "\r\n";

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return fail("no display");
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Never mapped: this window only gives the source an identity, to own the selection and
    // receive the target's replies.
    const xcb_window_t source = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
                     drop = atom("XdndDrop"), finished = atom("XdndFinished"), selection = atom("XdndSelection"),
                     copy = atom("XdndActionCopy"), uriList = atom("text/uri-list");
    // Ownership comes before the first message, because the target's request for the data goes to
    // whoever owns the selection.
    xcb_set_selection_owner(connection, source, selection, XCB_CURRENT_TIME);

    // The top byte carries the protocol version, 5. The lowest bit of the same word stays 0
    // because the one offered type fits in the message itself.
    send(target, enter, source, 5u << 24, uriList, 0, 0);
    // The root coordinates share one word: x 300 and y 200 give 300 * 65536 + 200 = 19661000, so y
    // must stay below 65536.
    send(target, position, source, 0, (x << 16) | y, XCB_CURRENT_TIME, copy);
    bool dropped = false;
    while (xcb_generic_event_t *event = nextEvent()) {
        // Events sent by another client carry the top bit, so a client message arrives as 33 + 128
        // = 161; the mask brings it back to 33.
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            // A target may send more than one status; the flag keeps a later one from causing a
            // second drop.
            if (message->type == status && !dropped) {
                if (!(message->data.data32[1] & 1)) {
                    std::free(event);
                    std::fprintf(stderr, "xdnd_drop: the window does not take the files\n");
                    return 1;
                }
                send(target, drop, source, 0, XCB_CURRENT_TIME, 0, 0);
                dropped = true;
            } else if (message->type == finished) {
                // Read before the free, since message points into event.
                const bool taken = message->data.data32[1] & 1;
                std::free(event);
                return taken ? 0 : 1;
            }
        } else if (kind == XCB_SELECTION_REQUEST) {
            const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
            // A request for another type is answered too, with no property, which tells the
            // requestor it was refused instead of leaving it waiting.
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = XCB_ATOM_NONE;
            if (request->target == uriList) {
                // The data must be on the requestor's window before the notification goes out,
                // since that is its cue to read.
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    uriList, 8, uint32_t(uris.size()), uris.data());
                notify.property = request->property;
            }
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&notify));
            xcb_flush(connection);
        }
        std::free(event);
    }
    return fail("the window did not answer");
}
