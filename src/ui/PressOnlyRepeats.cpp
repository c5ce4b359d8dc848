/*
 * Makes two blocking round trips on the X connection Qt itself uses: the first negotiates XKB, the
 * second sets one per-client flag and reads back what took effect. The flag belongs to a
 * connection, so setting it on a separate one would not change the key events Qt gets. Either
 * failure comes back as text for the caller to show.
 */
#include "ui/PressOnlyRepeats.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
// xkb.h names a member "explicit", a keyword of C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <cstdlib>
#include <memory>

namespace aerolyre {

namespace {

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

} // namespace

std::string AskForPressOnlyRepeats() {
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    xcb_generic_error_t* error = nullptr;
    // XKB has to be negotiated on a connection before its other requests are accepted, so this
    // comes first.
    const std::unique_ptr<xcb_xkb_use_extension_reply_t, FreeReply> xkb(
        xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), &error));
    // A failed request leaves the reply null and an allocated error; after success error is still
    // null, which free ignores.
    std::free(error);
    if (!xkb || xkb->supported == 0) {
        return "the X server has no XKB";
    }
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    error = nullptr;
    // The flag is passed twice, as the mask of what to change and as its new value, so the
    // client's other flags stay as they were.
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, FreeReply> flags(
        xcb_xkb_per_client_flags_reply(
            connection,
            xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
            &error));
    std::free(error);
    // An answered request may still have changed nothing: only the flag in the reply's value shows
    // that it is on.
    if (!flags || (flags->value & flag) == 0) {
        return "the X server does not repeat held keys as presses only";
    }
    return {};
}

} // namespace aerolyre
