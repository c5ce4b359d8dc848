// Starts a program on the X display and reports the time from its start to the mapping of
// its first top-level window, seen as the X server's MapNotify, and its peak resident memory
// once that has stopped growing (a SoundFont may still be loading after the window shows).
//
// Usage: aerolyre_startup_probe [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]
// Prints one line: "map_ms=<milliseconds> peak_kb=<kilobytes> shared_kb=<kilobytes>", the
// last being the shared memory (a sound server's segment, say) resident at the end and
// counted in the peak. Exits non-zero, with the reason on stderr, when the program ends or
// does not map a window in time.
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Options {
    milliseconds settle{2000};
    milliseconds timeout{30000};
    char** command = nullptr;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--" && i + 1 < argc) {
            options.command = argv + i + 1;
            return true;
        }
        if ((arg == "--settle-ms" || arg == "--timeout-ms") && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value <= 0) {
                return false;
            }
            (arg == "--settle-ms" ? options.settle : options.timeout) = milliseconds(value);
            continue;
        }
        return false;
    }
    return false;
}

/// A field of the process's status in kB (VmHWM: the peak resident memory so far), or -1
/// once the process is gone.
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

int Fail(const char* what) {
    std::fprintf(stderr, "startup_probe: %s\n", what);
    return 1;
}

struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }

    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) {
        return Fail("cannot connect to the X display (is DISPLAY set?)");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return Fail("the X display has no such screen");
    }
    const xcb_window_t root = screens.data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection.get(), xcb_change_window_attributes_checked(
                                                connection.get(), root, XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    if (error) {
        return Fail("cannot watch the root window for mapped windows");
    }
    const int xfd = xcb_get_file_descriptor(connection.get());
    if (fcntl(xfd, F_SETFD, FD_CLOEXEC) != 0) {
        return Fail("cannot keep the X connection from the program");
    }

    Child child;
    const Clock::time_point start = Clock::now();
    child.pid = fork();
    if (child.pid < 0) {
        return Fail("cannot start a process");
    }
    if (child.pid == 0) {
        execvp(options.command[0], options.command);
        std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", options.command[0],
                     std::strerror(errno));
        _exit(127);
    }

    // Until the program maps a top-level window.
    double mapMs = -1.0;
    while (mapMs < 0.0) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            const bool mapped =
                (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            std::free(event);
            if (mapped) {
                mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
        if (mapMs >= 0.0) {
            break;
        }
        if (xcb_connection_has_error(connection.get()) != 0) {
            return Fail("lost the X display");
        }
        if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
            child.pid = -1;
            return Fail("the program ended before it mapped a window");
        }
        if (Clock::now() - start > options.timeout) {
            return Fail("the program mapped no window in time");
        }
        pollfd wait{xfd, POLLIN, 0};
        (void)poll(&wait, 1, 5);
    }

    // Until its peak memory has stopped growing for the settle time.
    long peak = StatusKb(child.pid, "VmHWM");
    Clock::time_point steadySince = Clock::now();
    while (Clock::now() - steadySince < options.settle) {
        if (Clock::now() - start > options.timeout) {
            return Fail("the program's memory did not settle in time");
        }
        std::this_thread::sleep_for(milliseconds(20));
        const long now = StatusKb(child.pid, "VmHWM");
        if (now < 0) {
            return Fail("the program ended while its memory was measured");
        }
        if (now != peak) {
            peak = now;
            steadySince = Clock::now();
        }
    }

    const long shared = StatusKb(child.pid, "RssShmem");
    if (kill(child.pid, SIGTERM) != 0) {
        return Fail("cannot stop the program");
    }
    int status = 0;
    rusage usage{};
    if (wait4(child.pid, &status, 0, &usage) != child.pid) {
        return Fail("cannot collect the program's end");
    }
    child.pid = -1;
    std::printf("map_ms=%.1f peak_kb=%ld shared_kb=%ld\n", mapMs, usage.ru_maxrss, shared);
    return 0;
}
