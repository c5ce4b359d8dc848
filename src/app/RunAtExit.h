// Runs a callback when the process ends through exit() or quick_exit() while the object lives:
// paths that skip main's own shutdown, such as Qt's exit(1) when the display connection breaks.
// Neither path unwinds main's stack, so what the callback uses there is still alive.
#pragma once

#include <functional>

namespace aerolyre {

class RunAtExit {
public:
    /// Registers the exit handlers on first use; one instance at a time. Where they cannot be
    /// registered the reason goes to stderr and the callback never runs.
    explicit RunAtExit(std::function<void()> callback);
    /// From here on an exit runs nothing.
    ~RunAtExit();
    RunAtExit(const RunAtExit&) = delete;
    RunAtExit& operator=(const RunAtExit&) = delete;

private:
    static void OnExit();

    std::function<void()> FCallback;
};

} // namespace aerolyre
