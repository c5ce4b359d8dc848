// A private JACK server (dummy driver) for one test, and the counting MIDI peer and the MIDI
// source on it.
// Both are real processes, started and stopped by the test, and ended with it should it
// die. The server takes the first name of a small pool that no running server uses, so
// parallel runs do not meet; JACK keeps a machine-wide table of 8 servers, and a server that
// never got to clean up leaves its name's entry behind until a server of that name starts
// again, which a pool of fixed names makes sure of. libjack in this process is pointed at it.
#pragma once

#include <QProcess>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace aerolyre {

class JackServer {
public:
    /// Starts nothing yet.
    explicit JackServer(std::uint32_t sampleRate = 48000);
    /// Stops the server if it runs.
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    /// The reason the tests cannot run here, or empty when jackd and the tools (the peer, the
    /// source) are installed.
    static std::string MissingTools();

    /// Starts jackd with the dummy driver under a free name (the previous one first), points
    /// libjack here at it and waits until it takes clients; false (with the servers' output
    /// in Log) when none comes up.
    bool Start();
    /// Stops the server (SIGTERM, then SIGKILL after a while) and waits for it.
    void Stop();
    bool Running() const;
    /// Stops the server's process (SIGSTOP): no cycle runs until Resume (SIGCONT). False
    /// when the signal cannot be sent.
    bool Pause();
    bool Resume();

    const std::string& Name() const { return FName; }
    std::uint32_t SampleRate() const { return FSampleRate; }
    std::string Log();
    /// The environment for JACK tools: this server, and never one started by a client.
    QProcessEnvironment Environment() const;

private:
    bool StartAs(const std::string& name);

    std::string FName;
    std::uint32_t FSampleRate;
    QProcess FProcess;
    std::string FLog;
};

/// The counting MIDI peer (CountingMidiPeer.cpp): one MIDI input port "<client>:input" whose
/// every incoming message is recorded; one it could not keep is reported on stderr.
class MidiDump {
public:
    MidiDump(const JackServer& server, std::string client);
    ~MidiDump();
    MidiDump(const MidiDump&) = delete;
    MidiDump& operator=(const MidiDump&) = delete;

    /// Starts the peer and waits until its port is listed. A peer late by more than 0 takes
    /// that long in each cycle (a synchronous server waits for it).
    bool Start(std::chrono::milliseconds late = std::chrono::milliseconds(0));
    /// Ends it as a user would (SIGINT) and waits; its port goes away.
    void Stop();

    std::string PortName() const { return FClient + ":input"; }

    /// The messages received so far, oldest first, each as upper-case hex bytes
    /// ("90 48 7F").
    std::vector<std::string> Messages();
    /// Waits until at least count messages have arrived; false on timeout.
    bool WaitForMessages(std::size_t count, std::chrono::milliseconds timeout);

private:
    void ReadOutput();

    std::string FClient;
    QProcess FProcess;
    std::string FPending;
    std::vector<std::string> FMessages;
};

/// The MIDI source (MidiSource.cpp): one MIDI output port "<client>:output" that plays the
/// events it is given, each as one JACK event of exactly its bytes, at its time.
class MidiSender {
public:
    MidiSender(const JackServer& server, std::string client);
    ~MidiSender();
    MidiSender(const MidiSender&) = delete;
    MidiSender& operator=(const MidiSender&) = delete;

    /// Starts the source and waits until its port is listed.
    bool Start();
    /// Ends it as a user would (SIGINT) and waits; its port goes away.
    void Stop();

    std::string PortName() const { return FClient + ":output"; }

    /// Plays the events, each "[+MS] hex bytes" ("+1 80 3C 00": one millisecond after the
    /// event before; without +MS as soon as it can), after those given before.
    void Play(const std::vector<std::string>& events);
    /// Waits until every event given so far has gone out; false on timeout.
    bool WaitUntilSent(std::chrono::milliseconds timeout);

private:
    std::string FClient;
    QProcess FProcess;
    std::size_t FGiven = 0;
    std::size_t FSent = 0;
    std::string FPending;
};

} // namespace aerolyre
