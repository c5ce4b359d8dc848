// Counts the peers that subscribe to a sequencer port of this process: RtMidi hides its own
// sequencer client, so the port is found by its client's process id and its name, and its
// readers are counted through a sequencer handle of our own.
#pragma once

#include <cstdint>
#include <string>

struct _snd_seq;

namespace aerolyre {

class AlsaSubscribers {
public:
    /// Watches the port portName of this process's client clientName. Without a sequencer
    /// the count stays 0; the reason goes to the platform log once.
    AlsaSubscribers(std::string clientName, std::string portName);
    ~AlsaSubscribers();
    AlsaSubscribers(const AlsaSubscribers&) = delete;
    AlsaSubscribers& operator=(const AlsaSubscribers&) = delete;

    /// How many subscriptions have been made to the port since this object was made: each
    /// rise of the number of readers counts. Some hundred microseconds at most; 0 while the port
    /// cannot be found.
    std::uint32_t Connections();

private:
    bool FindPort();
    int Readers();

    std::string FClientName;
    std::string FPortName;
    _snd_seq* FSeq = nullptr;
    int FClient = -1;
    int FPort = -1;
    int FLastReaders = 0;
    std::uint32_t FConnections = 0;
};

} // namespace aerolyre
