// The MIDI source of the tests: a JACK client with one MIDI output port "CLIENT:output" that
// plays the events it is given, each as one JACK event with exactly its bytes (so that a test
// can split, merge or garble messages as a bad sender would), at the time it is given.
// The events come as arguments after the client's name, or else as lines on stdin, read as
// they come; each is hex bytes, optionally after "+MS": MS milliseconds after the event before
// (placed at their exact frame), else as soon as it can. "90 3C 64", "+1 80 3C 00".
// Once every event given so far has gone out, it writes "sent N" (N events in all) on stdout.
// It runs until SIGINT or SIGTERM (also after stdin ends), and leaves the server cleanly.
// An event the port's buffer cannot take in an empty cycle is reported on stderr and dropped,
// and the source then exits with status 1.
// Usage: aerolyre_midi_source CLIENT [EVENT...]
#include "JackToolClient.h"

#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using aerolyre::CatchStopSignals;
using aerolyre::JackToolClient;
using aerolyre::StopRequested;

constexpr std::size_t RingBytes = std::size_t{1} << 22;
constexpr int PollMs = 5;

// What precedes each event's bytes in the ring.
struct Record {
    jack_nframes_t due = 0; ///< the frame it goes out at, or the first cycle after
    std::uint32_t size = 0;
};

struct Event {
    double delayMs = -1; ///< after the event before; below 0: as soon as it can
    std::vector<std::uint8_t> bytes;
};

// "[+MS] HEX..."; empty for a blank line, nullopt for one that is no event.
std::optional<Event> ParseEvent(const std::string& line) {
    std::istringstream words(line);
    Event event;
    for (std::string word; words >> word;) {
        if (word[0] == '+' && event.bytes.empty() && event.delayMs < 0) {
            char* end = nullptr;
            event.delayMs = std::strtod(word.c_str() + 1, &end);
            if (*end != '\0' || event.delayMs < 0 || event.delayMs > 60000) {
                return std::nullopt;
            }
            continue;
        }
        if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
            !std::isxdigit(static_cast<unsigned char>(word[1]))) {
            return std::nullopt;
        }
        event.bytes.push_back(static_cast<std::uint8_t>(std::strtoul(word.c_str(), nullptr, 16)));
    }
    return event;
}

// Signed distance between two frames of JACK's wrapping counter.
std::int32_t FramesFrom(jack_nframes_t from, jack_nframes_t to) {
    return static_cast<std::int32_t>(to - from);
}

class Source {
public:
    bool Open(const char* name) {
        if (!FJack.Open(name, "output", JackPortIsOutput, RingBytes)) {
            return false;
        }
        FClient = FJack.Client();
        FPort = FJack.Port();
        FRing = FJack.Ring();
        FRate = jack_get_sample_rate(FClient);
        return FJack.Activate(&Source::Process, this);
    }

    // Queues one event line; false for a line that is no event.
    bool Queue(const std::string& line) {
        const std::optional<Event> event = ParseEvent(line);
        if (!event) {
            std::fprintf(stderr, "aerolyre_midi_source: not an event: %s\n", line.c_str());
            return false;
        }
        if (event->bytes.empty()) {
            return true;
        }
        const jack_nframes_t now = jack_frame_time(FClient);
        jack_nframes_t due = now;
        if (event->delayMs >= 0 && FQueued > 0) {
            due = FLastDue + static_cast<jack_nframes_t>(event->delayMs * FRate / 1000.0 + 0.5);
            if (FramesFrom(now, due) < 0) {
                due = now; // the one before went out long ago
            }
        } else if (FQueued > 0 && FramesFrom(now, FLastDue) > 0) {
            due = FLastDue; // in order, never before the one before
        }
        const Record record{due, static_cast<std::uint32_t>(event->bytes.size())};
        while (jack_ringbuffer_write_space(FRing) < sizeof record + record.size) {
            if (StopRequested() || FJack.ServerGone()) {
                return true;
            }
            poll(nullptr, 0, 1); // the process callback empties it
        }
        jack_ringbuffer_write(FRing, reinterpret_cast<const char*>(&record), sizeof record);
        jack_ringbuffer_write(FRing, reinterpret_cast<const char*>(event->bytes.data()),
                              record.size);
        FLastDue = due;
        ++FQueued;
        return true;
    }

    // Reads events from stdin as they come, and reports what went out, until a stop.
    bool Run(bool readInput) {
        std::string pending;
        bool inputOpen = readInput;
        std::uint64_t reported = 0;
        bool ok = true;
        while (!StopRequested() && !FJack.ServerGone()) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            const int ready = poll(&input, inputOpen ? 1 : 0, PollMs);
            if (ready > 0) {
                char buffer[4096];
                const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
                if (got <= 0) {
                    inputOpen = false;
                } else {
                    pending.append(buffer, static_cast<std::size_t>(got));
                }
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    ok = Queue(pending.substr(0, end)) && ok;
                    pending.erase(0, end + 1);
                }
            }
            const std::uint64_t sent = FSent.load(std::memory_order_acquire);
            if (sent == FQueued && sent != reported) {
                std::printf("sent %llu\n", static_cast<unsigned long long>(sent));
                std::fflush(stdout);
                reported = sent;
            }
            if (const std::uint64_t dropped = FDropped.exchange(0)) {
                std::fprintf(stderr, "aerolyre_midi_source: %llu events too big for a cycle\n",
                             static_cast<unsigned long long>(dropped));
                ok = false;
            }
        }
        FJack.Deactivate();
        return ok;
    }

private:
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Source*>(arg);
        void* buffer = jack_port_get_buffer(self->FPort, frames);
        jack_midi_clear_buffer(buffer);
        const jack_nframes_t start = jack_last_frame_time(self->FClient);
        jack_nframes_t last = 0;
        bool wrote = false;
        for (;;) {
            Record record;
            const std::size_t waiting = jack_ringbuffer_read_space(self->FRing);
            if (waiting < sizeof record) {
                break;
            }
            jack_ringbuffer_peek(self->FRing, reinterpret_cast<char*>(&record), sizeof record);
            if (waiting < sizeof record + record.size) {
                break;
            }
            const std::int32_t offset = FramesFrom(start, record.due);
            if (offset >= static_cast<std::int32_t>(frames)) {
                break; // due in a later cycle
            }
            // In order: an event due before the one placed last goes at its frame.
            const jack_nframes_t at =
                std::max(last, static_cast<jack_nframes_t>(std::max(offset, std::int32_t{0})));
            jack_midi_data_t* data = jack_midi_max_event_size(buffer) >= record.size
                                         ? jack_midi_event_reserve(buffer, at, record.size)
                                         : nullptr;
            if (data == nullptr) {
                if (wrote) {
                    break; // the buffer is full: the rest goes in the next cycle
                }
                // Too big even for an empty buffer: it can never go out.
                jack_ringbuffer_read_advance(self->FRing, sizeof record + record.size);
                self->FDropped.fetch_add(1);
                self->FSent.fetch_add(1, std::memory_order_release);
                continue;
            }
            jack_ringbuffer_read_advance(self->FRing, sizeof record);
            jack_ringbuffer_read(self->FRing, reinterpret_cast<char*>(data), record.size);
            self->FSent.fetch_add(1, std::memory_order_release);
            wrote = true;
            last = at;
        }
        return 0;
    }

    // FJack's, for the process thread.
    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    jack_ringbuffer_t* FRing = nullptr;
    jack_nframes_t FRate = 48000;
    // The main thread's own.
    jack_nframes_t FLastDue = 0;
    std::uint64_t FQueued = 0;
    // Shared.
    std::atomic<std::uint64_t> FSent{0};
    std::atomic<std::uint64_t> FDropped{0};
    // Last: closed first, so that no callback runs on members that are gone.
    JackToolClient FJack{"aerolyre_midi_source"};
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("usage: aerolyre_midi_source CLIENT [EVENT...]\n", stderr);
        return 2;
    }
    if (!CatchStopSignals("aerolyre_midi_source")) {
        return 2;
    }
    Source source;
    if (!source.Open(argv[1])) {
        return 2;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        ok = source.Queue(argv[i]) && ok;
    }
    return source.Run(argc == 2) && ok ? 0 : 1;
}
