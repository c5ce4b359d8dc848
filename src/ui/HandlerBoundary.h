// The boundary between Qt and an event handler of ours: an exception that escapes the handler
// is shown in the error message box and goes no further, so none unwinds through Qt's frames.
#pragma once

#include <utility>

namespace aerolyre {

/// Shows the text of the exception being handled in the error message box; if even that
/// fails, the text goes to stderr. Call only inside a catch block.
void ShowEscapedException() noexcept;

/// Runs one event handler; an exception escaping it is shown, not passed on.
template <typename Handler> void RunHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowEscapedException();
    }
}

/// Whether a window may close: a close that the user asked for (a spontaneous one) asks query,
/// which sets its argument, inside the boundary; one that fails keeps the window open. Every
/// other close may.
template <typename Query> bool MayClose(bool spontaneous, Query&& query) noexcept {
    if (!spontaneous) {
        return true;
    }
    bool canClose = false; // stays open when the handler fails
    RunHandler([&] {
        canClose = true;
        std::forward<Query>(query)(canClose);
    });
    return canClose;
}

} // namespace aerolyre
