/*
 * Turns the quit signals into an ordinary end of the Qt event loop. The handler writes a byte to
 * one end of a socket pair, the notifier on the other end wakes the loop, and SignalArrived then
 * runs as normal code, free to call Qt. The pair must exist before the handlers are installed and
 * until they are removed.
 */
#include "app/QuitOnSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace aerolyre {

namespace {

constexpr std::array<int, 3> QuitSignals = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler, read on the GUI thread: the handler may do nothing but write.
int SignalPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    (void)!write(SignalPipe[0], &byte, 1);
    errno = saved;
}

void Report(const char* what) {
    std::fprintf(stderr, "aerolyre: cannot %s (%s); SIGINT and SIGTERM end the program at once\n",
                 what, std::strerror(errno));
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so the handler cannot hang on a full buffer and the reading loop in
    // SignalArrived ends once the pair is empty.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, SignalPipe) != 0) {
        Report("create the signal pipe");
        return;
    }
    FNotifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { SignalArrived(); });

    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, rather than
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : QuitSignals) {
        if (sigaction(signal, &action, nullptr) != 0) {
            Report("install a signal handler");
        }
    }
}

QuitOnSignals::~QuitOnSignals() {
    // The default action comes back first, so that no handler writes to a closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : QuitSignals) {
        sigaction(signal, &action, nullptr);
    }
    delete FNotifier;
    for (int& end : SignalPipe) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
}

void QuitOnSignals::SignalArrived() {
    char bytes[16];
    // Signals that came close together are drained here and count as one request.
    while (read(SignalPipe[1], bytes, sizeof bytes) > 0) {
    }
    FAsked = true;
    // quit() ends only the main loop once it runs; a modal box's loop before it ends by the
    // box's close.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->close();
    }
    QCoreApplication::quit();
}

} // namespace aerolyre
