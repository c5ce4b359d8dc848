// Asks an X window to close as a window manager's close button does: a WM_PROTOCOLS client
// message carrying WM_DELETE_WINDOW. The end-to-end tests run with no window manager.
// Usage: aerolyre_close_window WINDOW_ID (decimal, as xdotool prints it)
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Interns the name with only_if_exists 0, so the server makes the atom if no client has done so
// yet. A failed request gives a null reply, which becomes XCB_ATOM_NONE for main to test. xcb
// replies are malloc'd, hence std::free as the deleter.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long window = argc == 2 ? std::strtoul(argv[1], &end, 10) : 0;
    // The order matters: with a wrong argument count end is still null, and the first test keeps
    // *end from being read. "12x" stops at the x and is refused, as is 0, which names no window.
    if (argc != 2 || end == argv[1] || *end != '\0' || window == 0) {
        std::fputs("usage: aerolyre_close_window WINDOW_ID\n", stderr);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fputs("aerolyre_close_window: cannot connect to the X server\n", stderr);
        // Even a failed xcb_connect returns an object that has to be given back.
        xcb_disconnect(connection);
        return 1;
    }
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
    int status = 0;
    if (protocols == xcb_atom_t{XCB_ATOM_NONE} || deleteWindow == xcb_atom_t{XCB_ATOM_NONE}) {
        std::fputs("aerolyre_close_window: cannot name WM_DELETE_WINDOW\n", stderr);
        status = 1;
    } else {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window);
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the X server sends the event to the client that created the
        // window. The checked form lets xcb_request_check wait for the server's answer, so a bad
        // window id is reported before the disconnect.
        const xcb_void_cookie_t cookie =
            xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&event));
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::fprintf(stderr, "aerolyre_close_window: X error %d for window %lu\n",
                         error->error_code, window);
            std::free(error);
            status = 1;
        }
    }
    xcb_disconnect(connection);
    return status;
}
