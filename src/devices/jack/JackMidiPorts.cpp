#include "devices/jack/JackMidiPorts.h"

#include "base/PlatformLog.h"
#include "devices/jack/JackClient.h"
#include "devices/jack/JackEventPlacement.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace aerolyre {

namespace {

constexpr const char* LogSource = JackLogSource;
constexpr const char* PortName = "midi_out";
constexpr const char* VirtualPortName = "virtual_out";
constexpr std::size_t RingBytes = std::size_t{1} << 16;
// Room in a JACK MIDI buffer that one event's bookkeeping takes, with a margin.
constexpr std::size_t EventOverhead = 64;
// Longest wait at close for waiting messages (a reset, say) to leave through the port: in
// all, while cycles keep running (a slow peer or a busy machine stretches them), and with no
// cycle at all. A synchronous server waits for a late client for up to its timeout, often
// 2 s, and on a busy machine a client is that late: a stall shorter than that is no dead
// server, and the reset it would lose leaves notes sounding.
constexpr std::chrono::milliseconds FlushWait{5000};
constexpr std::chrono::milliseconds FlushStall{2500};
// Longest wait at open for the new connection to show in the client's view of the graph.
constexpr std::chrono::milliseconds ConnectWait{2000};

using Size = std::uint32_t;

// What precedes each message in the ring: its length and the frame it was sent at.
struct RingHeader {
    Size size = 0;
    jack_nframes_t sentFrame = 0;
};

void LogJackError(const char* message) {
    PlatformLog::Write(LogSource, message != nullptr ? message : "(no text)");
}

// libjack's informational chatter is no failure.
void IgnoreJackInfo(const char* /*message*/) {}

// A device's client, under our name; quiet when a server may not run.
jack_client_t* DeviceClient(bool quiet) {
    return quiet ? ProbeJackClient(JackMidiPorts::ClientName)
                 : OpenJackClient(JackMidiPorts::ClientName);
}

class JackOutput final : public MidiOutDevice {
public:
    /// An empty peer makes Aerolyre's own port, which others connect to.
    explicit JackOutput(std::string peer) : FPeer(std::move(peer)), FVirtual(FPeer.empty()) {}

    ~JackOutput() override {
        if (FClient != nullptr) {
            if (FActive && !FServerGone.load()) {
                Flush();
            }
            CloseJackClient(FClient);
        }
        if (FRing != nullptr) {
            jack_ringbuffer_free(FRing);
        }
    }

    JackOutput(const JackOutput&) = delete;
    JackOutput& operator=(const JackOutput&) = delete;

    MMRESULT Open() {
        // Without a server the virtual port is simply not offered; the ALSA one may serve.
        FClient = DeviceClient(FVirtual);
        if (FClient == nullptr) {
            if (!FVirtual) {
                PlatformLog::Write(LogSource, "no JACK server runs");
            }
            return MIDIERR_NODEVICE;
        }
        FRing = jack_ringbuffer_create(RingBytes);
        if (FRing == nullptr) {
            PlatformLog::Write(LogSource, "cannot create the message ring");
            return MMSYSERR_NOMEM;
        }
        FPort = jack_port_register(FClient, FVirtual ? VirtualPortName : PortName,
                                   JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (FPort == nullptr) {
            PlatformLog::Write(LogSource, "cannot register the MIDI output port");
            return MMSYSERR_ERROR;
        }
        const std::size_t bufferBytes =
            jack_port_type_get_buffer_size(FClient, JACK_DEFAULT_MIDI_TYPE);
        const std::size_t ringRoom = RingBytes - 1 - sizeof(RingHeader);
        FMaxMessage = bufferBytes > EventOverhead ? std::min(bufferBytes - EventOverhead, ringRoom)
                                                  : std::size_t{256};
        if (jack_set_process_callback(FClient, &JackOutput::Process, this) != 0) {
            PlatformLog::Write(LogSource, "cannot set the process callback");
            return MMSYSERR_ERROR;
        }
        jack_on_shutdown(FClient, &JackOutput::Shutdown, this);
        if (FVirtual &&
            jack_set_port_connect_callback(FClient, &JackOutput::PortConnected, this) != 0) {
            // The port still plays; a peer connected later just misses the set-up.
            PlatformLog::Write(LogSource, "cannot watch the connections to the virtual port");
        }
        if (jack_activate(FClient) != 0) {
            PlatformLog::Write(LogSource, "cannot activate the client");
            return MMSYSERR_ERROR;
        }
        FActive = true;
        if (FVirtual) {
            return MMSYSERR_NOERROR; // others connect to it, or nobody does yet
        }
        const int result = jack_connect(FClient, jack_port_name(FPort), FPeer.c_str());
        if (result != 0 && result != EEXIST) {
            PlatformLog::Write(LogSource, "cannot connect to " + FPeer);
            return MIDIERR_NODEVICE;
        }
        // The client sees a new connection once the server has switched to the new graph;
        // until then every send would take the port for gone.
        const auto deadline = std::chrono::steady_clock::now() + ConnectWait;
        while (jack_port_connected_to(FPort, FPeer.c_str()) == 0) {
            if (FServerGone.load() || std::chrono::steady_clock::now() >= deadline) {
                PlatformLog::Write(LogSource, "the connection to " + FPeer + " did not come up");
                return MIDIERR_NODEVICE;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Nor does the peer get what the client writes in the first cycles on the new graph,
        // on an asynchronous server whose clients run late: the settings sent right after
        // opening were lost so. Two of the client's own cycles pass first.
        const std::uint64_t cycles = FCycles.load(std::memory_order_acquire);
        while (FCycles.load(std::memory_order_acquire) < cycles + 2 && !FServerGone.load() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT Send(std::span<const std::uint8_t> message) override {
        if (FServerGone.load()) {
            ReportGone("the JACK server has stopped");
            return MIDIERR_NODEVICE;
        }
        // A message taken earlier that no cycle could carry (the server's buffers shrank
        // since it was taken) is said here; this one goes on, so that a note-off after it is
        // not lost too.
        if (const std::uint32_t dropped = FDropped.exchange(0)) {
            ReportDropped(dropped);
        }
        if (message.empty() || message.size() > FMaxMessage) {
            return MMSYSERR_INVALPARAM;
        }
        if (!FVirtual && jack_port_connected_to(FPort, FPeer.c_str()) == 0) {
            ReportGone("the JACK port " + FPeer + " has gone");
            return MIDIERR_NODEVICE;
        }
        // Stamped with the frame it is sent at: the process callback places it one period
        // later, so that the time between messages survives the cycles.
        const RingHeader header{static_cast<Size>(message.size()), jack_frame_time(FClient)};
        if (jack_ringbuffer_write_space(FRing) < sizeof header + header.size) {
            return MIDIERR_NOTREADY; // the process callback has not run for a while
        }
        jack_ringbuffer_write(FRing, reinterpret_cast<const char*>(&header), sizeof header);
        jack_ringbuffer_write(FRing, reinterpret_cast<const char*>(message.data()), header.size);
        ++FTaken;
        return MMSYSERR_NOERROR;
    }

    std::uint32_t PeerConnections() override {
        return FPeerConnections.load(std::memory_order_acquire);
    }

private:
    // On libjack's notification thread, for every connection in the graph.
    static void PortConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
        auto* self = static_cast<JackOutput*>(arg);
        if (connect == 0 || self->FPort == nullptr) {
            return;
        }
        if (jack_port_by_id(self->FClient, a) == self->FPort ||
            jack_port_by_id(self->FClient, b) == self->FPort) {
            self->FPeerConnections.fetch_add(1, std::memory_order_release);
        }
    }

    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackOutput*>(arg);
        void* buffer = jack_port_get_buffer(self->FPort, frames);
        jack_midi_clear_buffer(buffer);
        // One period of latency: a message sent during the last cycle lands at its own frame.
        JackEventPlacement placement(jack_last_frame_time(self->FClient), frames, frames);
        bool wrote = false;
        for (;;) {
            const std::size_t waiting = jack_ringbuffer_read_space(self->FRing);
            RingHeader header;
            if (waiting < sizeof header) {
                break;
            }
            jack_ringbuffer_peek(self->FRing, reinterpret_cast<char*>(&header), sizeof header);
            const Size size = header.size;
            if (waiting < sizeof header + size) {
                break; // the sender is still writing it
            }
            const std::optional<jack_nframes_t> offset = placement.Place(header.sentFrame);
            if (!offset) {
                break; // due in a later cycle, and so is everything after it
            }
            // Asked first: a reserve that fails makes libjack complain, here on the
            // real-time thread.
            jack_midi_data_t* data = jack_midi_max_event_size(buffer) >= size
                                         ? jack_midi_event_reserve(buffer, *offset, size)
                                         : nullptr;
            if (data == nullptr) {
                if (wrote) {
                    break; // the buffer is full: the rest goes in the next cycle
                }
                // Too big even for an empty buffer: it can never go out. The next Send says
                // so in the log.
                jack_ringbuffer_read_advance(self->FRing, sizeof header + size);
                self->FDropped.fetch_add(1);
                self->FPlaced.fetch_add(1, std::memory_order_release);
                continue;
            }
            jack_ringbuffer_read_advance(self->FRing, sizeof header);
            jack_ringbuffer_read(self->FRing, reinterpret_cast<char*>(data), size);
            self->FPlaced.fetch_add(1, std::memory_order_release);
            wrote = true;
        }
        self->FCycles.fetch_add(1, std::memory_order_release);
        return 0;
    }

    static void Shutdown(void* arg) { static_cast<JackOutput*>(arg)->FServerGone.store(true); }

    void ReportDropped(std::uint32_t dropped) {
        PlatformLog::Write(LogSource, std::to_string(dropped) +
                                          " messages too big for the JACK MIDI buffer were not "
                                          "delivered");
    }

    void ReportGone(const std::string& text) {
        if (!FReportedGone) {
            FReportedGone = true;
            PlatformLog::Write(LogSource, text);
        }
    }

    // Waits, briefly, until the process callback has passed every waiting message on and
    // finished the cycle that carries them.
    void Flush() {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + FlushWait;
        auto lastCycle = Clock::now();
        std::uint64_t seen = FCycles.load(std::memory_order_acquire);
        auto keepWaiting = [&] {
            const auto now = Clock::now();
            if (const std::uint64_t cycles = FCycles.load(std::memory_order_acquire);
                cycles != seen) {
                seen = cycles;
                lastCycle = now;
            }
            return !FServerGone.load() && now < deadline && now - lastCycle < FlushStall;
        };
        while (jack_ringbuffer_read_space(FRing) > 0 && keepWaiting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::uint64_t cycles = FCycles.load(std::memory_order_acquire);
        while (FCycles.load(std::memory_order_acquire) < cycles + 2 && keepWaiting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (FTaken != FPlaced.load(std::memory_order_acquire)) {
            // Past the deadline: once the client is inactive, what still waits is lost with
            // it, and the count is final (the server may have run cycles meanwhile).
            if (jack_deactivate(FClient) != 0) {
                PlatformLog::Write(LogSource, "cannot deactivate the client");
            }
            if (const std::uint64_t lost = FTaken - FPlaced.load(std::memory_order_acquire)) {
                PlatformLog::Write(LogSource, std::to_string(lost) +
                                                  " messages were not delivered: the JACK "
                                                  "server did not take them before the port "
                                                  "closed");
            }
        }
        if (const std::uint32_t dropped = FDropped.exchange(0)) {
            ReportDropped(dropped);
        }
    }

    std::string FPeer;
    bool FVirtual = false;
    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    jack_ringbuffer_t* FRing = nullptr;
    std::size_t FMaxMessage = 0;
    bool FActive = false;
    bool FReportedGone = false;
    std::atomic<bool> FServerGone{false};
    std::atomic<std::uint64_t> FCycles{0};
    std::atomic<std::uint32_t> FDropped{0};
    // Messages taken by Send, and those the process callback has passed on (or dropped).
    std::uint64_t FTaken = 0;
    std::atomic<std::uint64_t> FPlaced{0};
    std::atomic<std::uint32_t> FPeerConnections{0};
};

} // namespace

void JackMidiPorts::PrepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Any value makes libjack's clients (ours, FluidSynth's) fail fast without a server.
        if (setenv("JACK_NO_START_SERVER", "1", 0) != 0) {
            PlatformLog::Write(LogSource, "cannot set JACK_NO_START_SERVER");
        }
        jack_set_error_function(&LogJackError);
        jack_set_info_function(&IgnoreJackInfo);
    });
}

std::vector<std::string> JackMidiPorts::List() {
    return JackMidiPortNames(JackPortIsInput);
}

MMRESULT JackMidiPorts::Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device) {
    auto output = std::make_unique<JackOutput>(port);
    const MMRESULT result = output->Open();
    if (result == MMSYSERR_NOERROR) {
        device = std::move(output);
    }
    return result;
}

MMRESULT JackMidiPorts::OpenVirtual(std::unique_ptr<MidiOutDevice>& device) {
    return Open(std::string(), device);
}

std::uint32_t JackMidiPorts::AudioServerSampleRate() {
    jack_client_t* client = LookingJackClient(JackMidiPorts::ClientName);
    if (client == nullptr) {
        return 0;
    }
    const std::uint32_t rate = jack_get_sample_rate(client);
    CloseJackClient(client);
    return rate;
}

} // namespace aerolyre
