/*
 * Runs a private jackd and the two MIDI tools as child processes and polls them with deadlines,
 * without relying on an event loop. Starting a server points JACK_DEFAULT_SERVER at it, for
 * libjack in this process and, through Environment, for the tools, so the server has to be started
 * before a tool object is built from it. A tool counts as started once its port is listed. Tool
 * output arrives in arbitrary pieces, is kept until a line is complete, and then becomes a message
 * or a count of events sent.
 */
#include "support/JackServer.h"

#include "devices/jack/JackMidiInput.h"
#include "devices/jack/JackMidiPorts.h"

#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace aerolyre {

namespace {

using namespace std::chrono_literals;

constexpr auto StartTimeout = 10s;
constexpr auto StopTimeout = 10s;

constexpr int NamePool = 8; // JACK's table holds 8 servers
constexpr auto PollInterval = 20ms;

// The children end with the test process, even when it is killed: a server that gets to
// stop by itself cleans up its entry in JACK's table of servers.
void EndWithParent(QProcess& process) {
    // Runs in the child between fork and exec, so it must be set before start and may make only
    // async-signal-safe calls. Linux ties the death signal to the thread that forked, not to the
    // whole process, so that thread has to outlive the child.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Stops a process with the signal, then firmly; never leaves it running.
void EndProcess(QProcess& process, int signal = SIGTERM) {
    // Without a process the pid is 0, and kill(0, ...) would signal the test's whole process
    // group.
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    if (::kill(static_cast<pid_t>(process.processId()), signal) != 0) {
        process.terminate();
    }
    if (!process.waitForFinished(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(StopTimeout).count()))) {
        // A last resort: the server's entry in JACK's table stays behind.
        process.kill();
        // Waits without limit, since SIGKILL cannot be caught or ignored.
        process.waitForFinished(-1);
    }
}

// Starts one of the test tools, its stderr shown with the test's output, and waits until
// listed() names its port. False when it does not start, ends, or its port does not come
// within StartTimeout.
bool StartTool(QProcess& process, const char* program, const QStringList& arguments,
               const std::function<std::vector<std::string>()>& listed, const std::string& port) {
    EndWithParent(process);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    // The ports are looked at before the process state, once per 20 ms. A false return at the
    // deadline leaves the tool running; the Stop in its owner's destructor ends it.
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> ports = listed();
        if (std::find(ports.begin(), ports.end(), port) != ports.end()) {
            return true;
        }
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}

bool IsHexByte(const std::string& token) {
    return token.size() == 2 && std::isxdigit(static_cast<unsigned char>(token[0])) &&
           std::isxdigit(static_cast<unsigned char>(token[1]));
}

// "64: 90 3c 40" -> "90 3C 40"
std::string MessageOfLine(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return {};
    }
    std::istringstream tokens(line.substr(colon + 1));
    std::string message;
    // Stops at the first token that is not two hex digits, so anything after the bytes is dropped.
    // A line with no colon, or with no byte right after it, gives an empty string, which
    // ReadOutput skips.
    for (std::string token; tokens >> token && IsHexByte(token);) {
        std::transform(token.begin(), token.end(), token.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        message += (message.empty() ? "" : " ") + token;
    }
    return message;
}

} // namespace

JackServer::JackServer(std::uint32_t sampleRate) : FSampleRate(sampleRate) {
    JackMidiPorts().PrepareLibrary();
    // Merges stderr into stdout so that one readAll in Stop and Log collects everything jackd
    // prints.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    EndWithParent(FProcess);
}

JackServer::~JackServer() {
    Stop();
}

std::string JackServer::MissingTools() {
    if (QStandardPaths::findExecutable("jackd").isEmpty()) {
        return "jackd is not installed (Debian package jackd2)";
    }
    if (::access(AEROLYRE_MIDI_PEER, X_OK) != 0) {
        return "the MIDI peer " AEROLYRE_MIDI_PEER " is not built";
    }
    if (::access(AEROLYRE_MIDI_SOURCE, X_OK) != 0) {
        return "the MIDI source " AEROLYRE_MIDI_SOURCE " is not built";
    }
    return {};
}

QProcessEnvironment JackServer::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("JACK_DEFAULT_SERVER", QString::fromStdString(FName));
    // Keeps libjack in a tool from launching a server of its own when this one is gone; the tool's
    // connection fails instead.
    environment.insert("JACK_NO_START_SERVER", "1");
    return environment;
}

bool JackServer::Start() {
    std::vector<std::string> names;
    // After a restart the old name comes first, so clients that were given it find the server
    // again. It also keeps its place in the pool, so it may be tried twice.
    if (!FName.empty()) {
        names.push_back(FName);
    }
    for (int i = 0; i < NamePool; ++i) {
        names.push_back("aerolyre-test-" + std::to_string(i));
    }
    for (const std::string& name : names) {
        if (StartAs(name)) {
            return true;
        }
    }
    return false;
}

bool JackServer::StartAs(const std::string& name) {
    // Changes this process's own environment, which the probe below depends on: it must ask for
    // the server of this name, not the one tried before.
    if (setenv("JACK_DEFAULT_SERVER", name.c_str(), 1) != 0) {
        throw std::runtime_error("cannot set JACK_DEFAULT_SERVER");
    }
    if (JackMidiPorts().AudioServerSampleRate() != 0) {
        return false; // another run's server has this name
    }
    // Has to precede Environment, which reads FName.
    FName = name;
    FProcess.setProcessEnvironment(Environment());
    // Synchronous: a cycle waits for every client, so a peer that is late (no real-time
    // scheduling here) still gets every message instead of skipping a cycle.
    FProcess.start("jackd", {"--no-realtime", "--sync", "--timeout", "2000", "--name",
                             QString::fromStdString(FName), "-d", "dummy", "-r",
                             QString::number(FSampleRate), "-p", "128"});
    if (!FProcess.waitForStarted()) {
        FLog += "cannot start jackd\n";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    // Ends early when jackd exits by itself, so a name that fails at once does not cost the full
    // 10 s.
    while (std::chrono::steady_clock::now() < deadline && FProcess.state() == QProcess::Running) {
        if (JackMidiPorts().AudioServerSampleRate() != 0) {
            return true;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    // Ends a jackd that never answered and saves its output to the log, so that FProcess can be
    // started again under the next name.
    Stop();
    return false;
}

void JackServer::Stop() {
    (void)Resume(); // a paused server would not end on SIGTERM
    EndProcess(FProcess);
    FLog += FProcess.readAll().toStdString();
}

bool JackServer::Running() const {
    return FProcess.state() == QProcess::Running;
}

bool JackServer::Pause() {
    // Running guards the pid here too: it is 0 when no process runs.
    return Running() && ::kill(static_cast<pid_t>(FProcess.processId()), SIGSTOP) == 0;
}

bool JackServer::Resume() {
    return Running() && ::kill(static_cast<pid_t>(FProcess.processId()), SIGCONT) == 0;
}

std::string JackServer::Log() {
    // readAll empties QProcess's buffer, so the output is gathered in FLog and each call returns
    // the whole log so far.
    FLog += FProcess.readAll().toStdString();
    return FLog;
}

MidiDump::MidiDump(const JackServer& server, std::string client) : FClient(std::move(client)) {
    // Copies the environment as it is now: a server that later comes up under another name is not
    // followed.
    FProcess.setProcessEnvironment(server.Environment());
}

MidiDump::~MidiDump() {
    Stop();
}

bool MidiDump::Start(std::chrono::milliseconds late) {
    QStringList arguments{QString::fromStdString(FClient)};
    if (late.count() > 0) {
        arguments << "--late" << QString::number(late.count());
    }
    return StartTool(
        FProcess, AEROLYRE_MIDI_PEER, arguments, [] { return JackMidiPorts().List(); }, PortName());
}

void MidiDump::Stop() {
    // The peer leaves the server cleanly on SIGINT; killed otherwise, a synchronous server
    // would wait for it, cycle after cycle, until it gives it up.
    EndProcess(FProcess, SIGINT);
    // Picks up what the peer wrote while it was ending, so Messages still has it after Stop.
    ReadOutput();
}

void MidiDump::ReadOutput() {
    FPending += FProcess.readAllStandardOutput().toStdString();
    std::size_t end = 0;
    // Takes complete lines only. With "64: 90 3c 40\n192: 80" pending, "90 3C 40" is stored and
    // "192: 80" waits for the rest of its line.
    while ((end = FPending.find('\n')) != std::string::npos) {
        const std::string message = MessageOfLine(FPending.substr(0, end));
        if (!message.empty()) {
            FMessages.push_back(message);
        }
        FPending.erase(0, end + 1);
    }
}

std::vector<std::string> MidiDump::Messages() {
    ReadOutput();
    return FMessages;
}

// Counts all messages since this object was made, not those since the last call: after 3 messages,
// waiting for 2 more takes a count of 5. Output is read before the deadline is checked, so a zero
// timeout still sees what has already arrived.
bool MidiDump::WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ReadOutput();
        if (FMessages.size() >= count) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline ||
            FProcess.state() == QProcess::NotRunning) {
            return false;
        }
        // Sleeps until output comes or 20 ms pass, and lets QProcess notice the peer's end
        // although no event loop runs.
        FProcess.waitForReadyRead(20);
    }
}

MidiSender::MidiSender(const JackServer& server, std::string client) : FClient(std::move(client)) {
    FProcess.setProcessEnvironment(server.Environment());
}

MidiSender::~MidiSender() {
    Stop();
}

bool MidiSender::Start() {
    return StartTool(
        FProcess, AEROLYRE_MIDI_SOURCE, {QString::fromStdString(FClient)},
        [] { return JackMidiInput().Sources(); }, PortName());
}

void MidiSender::Stop() {
    EndProcess(FProcess, SIGINT);
}

void MidiSender::Play(const std::vector<std::string>& events) {
    std::string lines;
    for (const std::string& event : events) {
        lines += event + "\n";
    }
    FProcess.write(lines.data(), static_cast<qint64>(lines.size()));
    // QProcess only buffers a write; waiting here pushes the lines into the pipe without an event
    // loop.
    FProcess.waitForBytesWritten();
    // Raises the total that WaitUntilSent compares with the source's reports, so events must hold
    // one event per string.
    FGiven += events.size();
}

bool MidiSender::WaitUntilSent(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        FPending += FProcess.readAllStandardOutput().toStdString();
        for (std::size_t end; (end = FPending.find('\n')) != std::string::npos;) {
            const std::string line = FPending.substr(0, end);
            FPending.erase(0, end + 1);
            if (line.rfind("sent ", 0) == 0) {
                // The number is taken as a running total and replaces the old one: after Play with
                // 3 events and then 2, FGiven is 5 and "sent 5" ends the wait. Lines that do not
                // begin with "sent " are dropped.
                FSent = std::stoul(line.substr(5));
            }
        }
        if (FSent >= FGiven) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline ||
            FProcess.state() == QProcess::NotRunning) {
            return false;
        }
        FProcess.waitForReadyRead(20);
    }
}

} // namespace aerolyre
