// The MIDI peer of the tests: a JACK client with one MIDI input port "CLIENT:input" that keeps
// every event it receives. Its process callback copies each event, with its frame, into a
// lock-free ring and prints nothing; the main thread empties the ring every few milliseconds
// and writes each event to stdout as a line "FRAME: hex bytes" (FRAME counted from the peer's
// first cycle), flushed at once, so that a test reads the events while it runs.
// Nothing is lost unnoticed: an event the ring has no room for, or one the port's buffer
// does not give, is counted and reported on stderr, and the peer then exits with status 1.
// Cycles the peer missed (its cycle's frame time jumped by more than a period) and the
// server's xruns are reported on stderr as they happen; they are JACK's, not the peer's, and
// leave the exit status alone.
// With --late MS, each cycle's callback takes MS milliseconds: a slow peer, for which a
// synchronous server holds every cycle up.
// Usage: aerolyre_midi_peer CLIENT [--late MS]   (runs until SIGINT or SIGTERM)
#include "JackToolClient.h"

#include <jack/midiport.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using aerolyre::CatchStopSignals;
using aerolyre::JackToolClient;
using aerolyre::StopRequested;

// Some 16 MiB: minutes of dense MIDI even if the main thread stalls for long.
constexpr std::size_t RingBytes = std::size_t{1} << 24;
constexpr auto DrainInterval = std::chrono::milliseconds(2);

// What precedes each event's bytes in the ring. A record of size 0 is a notice that the peer
// missed `missed` cycles before `frame`.
struct Record {
    std::uint64_t frame = 0;
    std::uint32_t size = 0;
    std::uint32_t missed = 0;
};

class Peer {
public:
    explicit Peer(std::chrono::milliseconds late) : FLate(late) {}

    bool Open(const char* name) {
        if (!FJack.Open(name, "input", JackPortIsInput, RingBytes)) {
            return false;
        }
        if (jack_set_xrun_callback(FJack.Client(), &Peer::Xrun, this) != 0) {
            FJack.Say("cannot set the xrun callback");
            return false;
        }
        FClient = FJack.Client();
        FPort = FJack.Port();
        FRing = FJack.Ring();
        return FJack.Activate(&Peer::Process, this);
    }

    // Writes out what comes until a stop signal or the server's end; false when anything
    // was lost or could not be written.
    bool Run() {
        while (!StopRequested() && !FJack.ServerGone()) {
            Drain();
            std::this_thread::sleep_for(DrainInterval);
        }
        // No cycle runs after this: the ring holds the last of them.
        FJack.Deactivate();
        Drain();
        const std::uint64_t lost = FLost.load() + FUnreadable.load();
        std::fprintf(stderr,
                     "aerolyre_midi_peer: %llu events in %llu cycles, %llu cycles missed, "
                     "%llu xruns, %llu events lost\n",
                     static_cast<unsigned long long>(FEvents),
                     static_cast<unsigned long long>(FCycles.load()),
                     static_cast<unsigned long long>(FMissedTotal),
                     static_cast<unsigned long long>(FXruns.load()),
                     static_cast<unsigned long long>(lost));
        return lost == 0 && !FWriteFailed;
    }

private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Peer*>(arg);
        const jack_nframes_t start = jack_last_frame_time(self->FClient);
        if (self->FCycles.load(std::memory_order_relaxed) == 0) {
            self->FLastStart = start;
        }
        // Modulo 2^32: JACK's frame counter wraps.
        const jack_nframes_t step = start - self->FLastStart;
        const std::uint64_t elapsed = self->FElapsed.load(std::memory_order_relaxed) + step;
        self->FElapsed.store(elapsed, std::memory_order_relaxed);
        if (self->FLastFrames != 0 && step > self->FLastFrames) {
            Record notice;
            notice.frame = elapsed;
            notice.missed = step / self->FLastFrames - 1;
            self->Keep(notice, nullptr);
        }
        self->FLastStart = start;
        self->FLastFrames = frames;
        void* buffer = jack_port_get_buffer(self->FPort, frames);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) {
                self->FUnreadable.fetch_add(1);
                continue;
            }
            Record record;
            record.frame = elapsed + event.time;
            record.size = static_cast<std::uint32_t>(event.size);
            self->Keep(record, event.buffer);
        }
        self->FCycles.fetch_add(1, std::memory_order_relaxed);
        if (self->FLate.count() > 0) {
            std::this_thread::sleep_for(self->FLate);
        }
        return 0;
    }

    // On the process thread: one record and its bytes whole, or counted as lost.
    void Keep(const Record& record, const jack_midi_data_t* bytes) {
        if (jack_ringbuffer_write_space(FRing) < sizeof record + record.size) {
            FLost.fetch_add(1);
            return;
        }
        jack_ringbuffer_write(FRing, reinterpret_cast<const char*>(&record), sizeof record);
        if (record.size > 0) {
            jack_ringbuffer_write(FRing, reinterpret_cast<const char*>(bytes), record.size);
        }
    }

    static int Xrun(void* arg) {
        static_cast<Peer*>(arg)->FXruns.fetch_add(1);
        return 0;
    }

    void Drain() {
        std::string lines;
        Record record;
        for (;;) {
            const std::size_t waiting = jack_ringbuffer_read_space(FRing);
            if (waiting < sizeof record) {
                break;
            }
            jack_ringbuffer_peek(FRing, reinterpret_cast<char*>(&record), sizeof record);
            if (waiting < sizeof record + record.size) {
                break; // the process callback is still writing its bytes
            }
            jack_ringbuffer_read_advance(FRing, sizeof record);
            if (record.size == 0) {
                FMissedTotal += record.missed;
                std::fprintf(stderr, "aerolyre_midi_peer: missed %u cycles before frame %llu\n",
                             record.missed, static_cast<unsigned long long>(record.frame));
                continue;
            }
            FBytes.resize(record.size);
            jack_ringbuffer_read(FRing, reinterpret_cast<char*>(FBytes.data()), record.size);
            lines += std::to_string(record.frame) + ":";
            for (const std::uint8_t byte : FBytes) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", byte);
                lines += hex;
            }
            lines += '\n';
            ++FEvents;
        }
        if (!lines.empty() && !FWriteFailed &&
            (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() ||
             std::fflush(stdout) != 0)) {
            std::fprintf(stderr, "aerolyre_midi_peer: cannot write the events: %s\n",
                         std::strerror(errno));
            FWriteFailed = true;
        }
        if (const std::uint64_t lost = FLost.load(); lost != FLostReported) {
            std::fprintf(stderr,
                         "aerolyre_midi_peer: LOST %llu events: the ring was full "
                         "(%llu in all)\n",
                         static_cast<unsigned long long>(lost - FLostReported),
                         static_cast<unsigned long long>(lost));
            FLostReported = lost;
        }
        if (const std::uint64_t unreadable = FUnreadable.load();
            unreadable != FUnreadableReported) {
            std::fprintf(stderr,
                         "aerolyre_midi_peer: LOST %llu events: the port's buffer did not give "
                         "them (%llu in all)\n",
                         static_cast<unsigned long long>(unreadable - FUnreadableReported),
                         static_cast<unsigned long long>(unreadable));
            FUnreadableReported = unreadable;
        }
        if (const std::uint64_t xruns = FXruns.load(); xruns != FXrunsReported) {
            std::fprintf(stderr, "aerolyre_midi_peer: %llu xruns near frame %llu\n",
                         static_cast<unsigned long long>(xruns - FXrunsReported),
                         static_cast<unsigned long long>(FElapsed.load(std::memory_order_relaxed)));
            FXrunsReported = xruns;
        }
    }

    std::chrono::milliseconds FLate;
    // FJack's, for the process thread.
    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    jack_ringbuffer_t* FRing = nullptr;
    // The process thread's own.
    jack_nframes_t FLastStart = 0;
    jack_nframes_t FLastFrames = 0;
    // Shared with the main thread.
    std::atomic<std::uint64_t> FElapsed{0}; // frames since the first cycle
    std::atomic<std::uint64_t> FCycles{0};
    std::atomic<std::uint64_t> FLost{0};
    std::atomic<std::uint64_t> FUnreadable{0};
    std::atomic<std::uint64_t> FXruns{0};
    // The main thread's own.
    std::vector<std::uint8_t> FBytes;
    std::uint64_t FEvents = 0;
    std::uint64_t FMissedTotal = 0;
    std::uint64_t FLostReported = 0;
    std::uint64_t FUnreadableReported = 0;
    std::uint64_t FXrunsReported = 0;
    bool FWriteFailed = false;
    // Last: closed first, so that no callback runs on members that are gone.
    JackToolClient FJack{"aerolyre_midi_peer"};
};

} // namespace

int main(int argc, char* argv[]) {
    std::chrono::milliseconds late{0};
    if (argc == 4 && std::strcmp(argv[2], "--late") == 0) {
        char* end = nullptr;
        const long ms = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || ms < 0 || ms > 10000) {
            std::fputs("aerolyre_midi_peer: --late takes 0 to 10000 milliseconds\n", stderr);
            return 2;
        }
        late = std::chrono::milliseconds(ms);
    } else if (argc != 2) {
        std::fputs("usage: aerolyre_midi_peer CLIENT [--late MS]\n", stderr);
        return 2;
    }
    if (!CatchStopSignals("aerolyre_midi_peer")) {
        return 2;
    }
    Peer peer(late);
    if (!peer.Open(argv[1])) {
        return 2;
    }
    return peer.Run() ? 0 : 1;
}
