#include "devices/jack/JackMidiInput.h"

#include "base/PlatformLog.h"
#include "devices/jack/JackClient.h"
#include "devices/jack/JackMidiPorts.h"

#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <semaphore.h>
#include <system_error>
#include <thread>

namespace aerolyre {

namespace {

// Some 6000 short messages: the reader is woken each cycle, so only a reader stalled for
// long (a loaded machine) fills it.
constexpr std::size_t RingBytes = std::size_t{1} << 16;
// A burst of events that the ring had no room for ends once none was lost for this long.
constexpr std::chrono::milliseconds BurstQuiet{250};
// Longest wait at open for the new connection to show in the client's view of the graph.
constexpr std::chrono::milliseconds ConnectWait{2000};

// What precedes each event's bytes in the ring: their number and the frame the event came at.
struct EventHeader {
    std::uint32_t size = 0;
    jack_nframes_t frame = 0;
};

class JackInput final : public MidiInputPort {
public:
    JackInput(std::string source, MidiInputSink& sink) : FSource(std::move(source)), FSink(sink) {}

    ~JackInput() override {
        // Our own port's connections go with it: no news for the log.
        FConnected.store(false);
        // The sink hears nothing once this returns; the process callback may still write to
        // the ring and post the semaphore until the client has closed.
        if (FReader.joinable()) {
            FStop.store(true);
            Wake();
            FReader.join();
        }
        if (FClient != nullptr) {
            CloseJackClient(FClient);
        }
        if (FRing != nullptr) {
            jack_ringbuffer_free(FRing);
        }
        if (FSemaphore && sem_destroy(&FWake) != 0) {
            PlatformLog::Write(JackLogSource, "cannot destroy the MIDI input's semaphore");
        }
    }

    JackInput(const JackInput&) = delete;
    JackInput& operator=(const JackInput&) = delete;

    std::string Open() {
        FClient = OpenJackClient(JackMidiPorts::ClientName);
        if (FClient == nullptr) {
            return "no JACK server runs";
        }
        const jack_port_t* source = jack_port_by_name(FClient, FSource.c_str());
        if (source == nullptr) {
            return "the JACK server has no port " + FSource;
        }
        if ((jack_port_flags(source) & JackPortIsOutput) == 0 ||
            std::strcmp(jack_port_type(source), JACK_DEFAULT_MIDI_TYPE) != 0) {
            return FSource + " is no JACK MIDI output";
        }
        FRing = jack_ringbuffer_create(RingBytes);
        if (FRing == nullptr) {
            return "cannot create the MIDI input's ring";
        }
        if (sem_init(&FWake, 0, 0) != 0) {
            return std::string("cannot create the MIDI input's semaphore: ") + std::strerror(errno);
        }
        FSemaphore = true;
        FPort = jack_port_register(FClient, JackMidiInput::PortName, JACK_DEFAULT_MIDI_TYPE,
                                   JackPortIsInput, 0);
        if (FPort == nullptr) {
            return "cannot register the MIDI input port";
        }
        if (jack_set_process_callback(FClient, &JackInput::Process, this) != 0) {
            return "cannot set the process callback";
        }
        jack_on_shutdown(FClient, &JackInput::Shutdown, this);
        if (jack_set_port_connect_callback(FClient, &JackInput::PortConnected, this) != 0) {
            // The input still plays; only the log does not hear when the source goes.
            PlatformLog::Write(JackLogSource, "cannot watch the MIDI input's connections");
        }
        try {
            FReader = std::thread([this] { Read(); });
        } catch (const std::system_error& error) {
            return std::string("cannot start the MIDI input's reader: ") + error.what();
        }
        if (jack_activate(FClient) != 0) {
            return "cannot activate the client";
        }
        const std::string own = jack_port_name(FPort);
        const int result = jack_connect(FClient, FSource.c_str(), own.c_str());
        if (result != 0 && result != EEXIST) {
            return "cannot connect " + FSource + " to " + own;
        }
        // Events reach the port once the server runs the new graph: the client sees the
        // connection, then two of its own cycles pass.
        const auto deadline = std::chrono::steady_clock::now() + ConnectWait;
        const auto waitFor = [&](auto done) {
            while (!done()) {
                if (FServerGone.load() || std::chrono::steady_clock::now() >= deadline) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return true;
        };
        if (!waitFor([&] { return jack_port_connected_to(FPort, FSource.c_str()) != 0; })) {
            return "the connection from " + FSource + " did not come up";
        }
        const std::uint64_t cycles = FCycles.load(std::memory_order_acquire);
        (void)waitFor([&] { return FCycles.load(std::memory_order_acquire) >= cycles + 2; });
        FConnected.store(true);
        return {};
    }

private:
    // The real-time thread: no lock, no allocation, no log.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackInput*>(arg);
        void* buffer = jack_port_get_buffer(self->FPort, frames);
        const jack_nframes_t start = jack_last_frame_time(self->FClient);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        bool arrived = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) {
                continue;
            }
            arrived = true;
            const EventHeader header{static_cast<std::uint32_t>(event.size), start + event.time};
            if (jack_ringbuffer_write_space(self->FRing) < sizeof header + header.size) {
                self->FLost.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            jack_ringbuffer_write(self->FRing, reinterpret_cast<const char*>(&header),
                                  sizeof header);
            jack_ringbuffer_write(self->FRing, reinterpret_cast<const char*>(event.buffer),
                                  header.size);
        }
        self->FCycles.fetch_add(1, std::memory_order_release);
        if (arrived) {
            self->Wake();
        }
        return 0;
    }

    // On libjack's threads.
    static void Shutdown(void* arg) {
        auto* self = static_cast<JackInput*>(arg);
        self->FServerGone.store(true);
        self->Wake();
    }

    static void PortConnected(jack_port_id_t a, jack_port_id_t b, int connect, void* arg) {
        auto* self = static_cast<JackInput*>(arg);
        if (connect != 0 || !self->FConnected.load()) {
            return;
        }
        // The source's connection, not one that another program made to the port too.
        const jack_port_t* from = jack_port_by_id(self->FClient, a);
        const jack_port_t* to = jack_port_by_id(self->FClient, b);
        const jack_port_t* other = from == self->FPort ? to : to == self->FPort ? from : nullptr;
        if (other != nullptr && self->FSource == jack_port_name(other)) {
            self->FDisconnected.store(true);
            self->Wake();
        }
    }

    // sem_post is safe on any thread, the real-time one too; it fails only on an overflow of
    // the count, when the reader has plenty to wake for anyway.
    void Wake() { (void)sem_post(&FWake); }

    // The reader thread: hands over what the process callback kept, each time it is woken.
    void Read() {
        while (!FStop.load()) {
            const bool woken = WaitForWake();
            if (FStop.load()) {
                break;
            }
            if (woken) {
                Drain();
            }
            CountLost();
            if (FServerGone.exchange(false)) {
                PlatformLog::Write(JackLogSource, "the JACK server has stopped: no more MIDI "
                                                  "input from " +
                                                      FSource);
            }
            if (FDisconnected.exchange(false)) {
                PlatformLog::Write(JackLogSource, "the MIDI source " + FSource +
                                                      " was disconnected from the input");
            }
        }
        if (FBurstLost > 0) {
            ReportLost();
        }
    }

    // Waits to be woken; while a burst of lost events is open, until it would end at most.
    bool WaitForWake() {
        for (;;) {
            int result = 0;
            if (FBurstLost == 0) {
                result = sem_wait(&FWake);
            } else {
                timespec until{};
                if (clock_gettime(CLOCK_MONOTONIC, &until) != 0) {
                    return false;
                }
                const auto quiet = std::chrono::nanoseconds(BurstQuiet).count();
                until.tv_sec += static_cast<time_t>(quiet / 1000000000);
                until.tv_nsec += static_cast<long>(quiet % 1000000000);
                if (until.tv_nsec >= 1000000000) {
                    until.tv_nsec -= 1000000000;
                    ++until.tv_sec;
                }
                result = sem_clockwait(&FWake, CLOCK_MONOTONIC, &until);
            }
            if (result == 0) {
                return true;
            }
            if (errno == ETIMEDOUT) {
                return false;
            }
            if (errno != EINTR) {
                PlatformLog::Write(JackLogSource, std::string("the MIDI input cannot wait: ") +
                                                      std::strerror(errno));
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // no busy loop
                return true;
            }
        }
    }

    void Drain() {
        bool handed = false;
        for (;;) {
            const std::size_t waiting = jack_ringbuffer_read_space(FRing);
            EventHeader header;
            if (waiting < sizeof header) {
                break;
            }
            jack_ringbuffer_peek(FRing, reinterpret_cast<char*>(&header), sizeof header);
            if (waiting < sizeof header + header.size) {
                break; // the process callback is still writing it
            }
            jack_ringbuffer_read_advance(FRing, sizeof header);
            FBytes.resize(header.size);
            jack_ringbuffer_read(FRing, reinterpret_cast<char*>(FBytes.data()), header.size);
            FSink.Arrived(FBytes);
            handed = true;
        }
        if (handed) {
            FSink.Flush();
        }
    }

    // A burst of lost events grows while events are lost, and the log hears of it once it
    // has been quiet for a while.
    void CountLost() {
        const auto now = std::chrono::steady_clock::now();
        if (const std::uint64_t lost = FLost.exchange(0, std::memory_order_relaxed)) {
            FBurstLost += lost;
            FLastLost = now;
        } else if (FBurstLost > 0 && now - FLastLost >= BurstQuiet) {
            ReportLost();
        }
    }

    void ReportLost() {
        PlatformLog::Write(JackLogSource, std::to_string(FBurstLost) + " MIDI events from " +
                                              FSource + " were lost: the input's ring was full");
        FBurstLost = 0;
    }

    std::string FSource;
    MidiInputSink& FSink;
    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    jack_ringbuffer_t* FRing = nullptr;
    sem_t FWake{};
    bool FSemaphore = false;
    std::thread FReader;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FConnected{false};
    std::atomic<bool> FServerGone{false};
    std::atomic<bool> FDisconnected{false};
    std::atomic<std::uint64_t> FCycles{0};
    std::atomic<std::uint64_t> FLost{0};
    // The reader's own.
    std::vector<std::uint8_t> FBytes;
    std::uint64_t FBurstLost = 0;
    std::chrono::steady_clock::time_point FLastLost;
};

} // namespace

void JackMidiInput::PrepareLibrary() {
    JackMidiPorts().PrepareLibrary();
}

std::vector<std::string> JackMidiInput::Sources() {
    return JackMidiPortNames(JackPortIsOutput);
}

std::string JackMidiInput::Open(const std::string& source, MidiInputSink& sink,
                                std::unique_ptr<MidiInputPort>& port) {
    auto input = std::make_unique<JackInput>(source, sink);
    std::string why = input->Open();
    if (why.empty()) {
        port = std::move(input);
    } else {
        PlatformLog::Write(JackLogSource, "MIDI input: " + why);
    }
    return why;
}

} // namespace aerolyre
