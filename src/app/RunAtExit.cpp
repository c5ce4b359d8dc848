#include "app/RunAtExit.h"

#include "base/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace aerolyre {

namespace {

// Trivially destructible, so still valid while the exit handlers run.
std::atomic<RunAtExit*> Current{nullptr};

bool RegisterHandlers(void (*handler)()) {
    bool registered = true;
    if (std::atexit(handler) != 0) {
        std::fputs("aerolyre: cannot register the exit handler\n", stderr);
        registered = false;
    }
    if (std::at_quick_exit(handler) != 0) {
        std::fputs("aerolyre: cannot register the quick-exit handler\n", stderr);
        registered = false;
    }
    return registered;
}

} // namespace

RunAtExit::RunAtExit(std::function<void()> callback) : FCallback(std::move(callback)) {
    // Statics built after the registration are destroyed before the handler runs: the log,
    // which the callback's devices report through, must be built first.
    (void)PlatformLog::Lines();
    static const bool Registered = RegisterHandlers(&RunAtExit::OnExit);
    if (Registered) {
        Current.store(this);
    }
}

RunAtExit::~RunAtExit() {
    RunAtExit* self = this;
    Current.compare_exchange_strong(self, nullptr);
}

void RunAtExit::OnExit() {
    // Taken, so that the callback runs once whichever way the process ends.
    RunAtExit* current = Current.exchange(nullptr);
    if (current == nullptr) {
        return;
    }
    try {
        current->FCallback();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "aerolyre: at exit: %s\n", error.what());
    } catch (...) {
        std::fputs("aerolyre: at exit: an unknown error\n", stderr);
    }
}

} // namespace aerolyre
