// The timing probe: a JACK client that plays the program with the X pointer (XTest) and
// watches what comes out. It notes the JACK frame of each of its moves, presses and key
// strokes, the frame of each MIDI event arriving at its MIDI input, and the audio arriving at
// its audio input from the built-in synth.
//
// Usage: aerolyre_timing_probe port | synth [PRESSES [VOICE_CHANGES]] | idle [STEPS]
//   port:  plays on its own MIDI input "aerolyre-timing-probe:midi_in" (the program runs with
//          --port aerolyre-timing-probe); pointer moves at 1 kHz, back and forth.
//   synth: listens to the built-in synth's JACK output ("Aerolyre Synth"): PRESSES presses on
//          a silent board (default 30; the onset of sound), then a note held for as long
//          without and then with VOICE_CHANGES voice changes (default 10; the Up key in the
//          voice box), 400 ms apart; between the two, as long with the Shift key struck
//          instead, which changes nothing.
//   idle:  the machine alone: this client's cycles, with no program, over STEPS times 400 ms
//          (default 20), as the hold is watched; it starts at once and reads nothing.
// Otherwise, once its ports exist it prints "ready" and reads one line from stdin: "go X Y", the
// root position of the program window's client area. It prints its figures as "name=value" lines
// and exits 0; with a reason on stderr and status 1 when something did not work.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The program's layout, in its client area: the board and the voice number box.
constexpr int BoardLeft = 2;
constexpr int BoardTop = 34;
constexpr int BoardWidth = 992;
constexpr int BoardHeight = 398;
constexpr int VoiceBoxX = 131 + 12;
constexpr int VoiceBoxY = 7 + 10;

constexpr std::size_t MaxEvents = 1 << 18;
constexpr std::size_t MaxCycles = 1 << 17;
constexpr std::size_t MaxXruns = 1 << 12;
constexpr float LoudLevel = 0.003F; // about -50 dBFS: the onset of a note
// A press whose round trip to the X server takes longer is measured again.
constexpr jack_time_t MaxRoundTripUs = 1000;

struct MidiEvent {
    std::uint32_t frame;
    std::uint8_t bytes[3];
};

// Per cycle of the audio input.
struct Cycle {
    std::uint32_t start;    // jack_last_frame_time
    std::int32_t firstLoud; // the first frame at LoudLevel or above, -1 for none
    float peak;
};

struct Probe {
    jack_client_t* client = nullptr;
    jack_port_t* midiIn = nullptr;
    jack_port_t* audioIn = nullptr;
    jack_nframes_t period = 0;
    double rate = 48000;
    std::vector<MidiEvent> events = std::vector<MidiEvent>(MaxEvents);
    std::atomic<std::size_t> eventCount{0};
    std::vector<Cycle> cycles = std::vector<Cycle>(MaxCycles);
    std::atomic<std::size_t> cycleCount{0};
    std::atomic<int> xruns{0};
    std::vector<std::uint32_t> xrunFrames = std::vector<std::uint32_t>(MaxXruns);
    std::atomic<std::size_t> xrunCount{0};
};

Probe probe;

int Process(jack_nframes_t frames, void*) {
    const jack_nframes_t start = jack_last_frame_time(probe.client);
    if (probe.midiIn != nullptr) {
        void* buffer = jack_port_get_buffer(probe.midiIn, frames);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        std::size_t n = probe.eventCount.load(std::memory_order_relaxed);
        for (std::uint32_t i = 0; i < count && n < MaxEvents; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) {
                continue;
            }
            MidiEvent& out = probe.events[n++];
            out.frame = start + event.time;
            std::memset(out.bytes, 0, sizeof out.bytes);
            std::memcpy(out.bytes, event.buffer, std::min<std::size_t>(event.size, 3));
        }
        probe.eventCount.store(n, std::memory_order_release);
    }
    if (probe.audioIn != nullptr) {
        const auto* samples =
            static_cast<const float*>(jack_port_get_buffer(probe.audioIn, frames));
        const std::size_t n = probe.cycleCount.load(std::memory_order_relaxed);
        if (n < MaxCycles) {
            Cycle& cycle = probe.cycles[n];
            cycle.start = start;
            cycle.firstLoud = -1;
            cycle.peak = 0;
            for (jack_nframes_t i = 0; i < frames; ++i) {
                const float level = std::fabs(samples[i]);
                if (level >= LoudLevel && cycle.firstLoud < 0) {
                    cycle.firstLoud = static_cast<std::int32_t>(i);
                }
                cycle.peak = std::max(cycle.peak, level);
            }
            probe.cycleCount.store(n + 1, std::memory_order_release);
        }
    }
    return 0;
}

int Xrun(void*) {
    probe.xruns.fetch_add(1);
    // Called on a thread of its own, one at a time.
    if (const std::size_t n = probe.xrunCount.load(std::memory_order_relaxed); n < MaxXruns) {
        probe.xrunFrames[n] = jack_frame_time(probe.client);
        probe.xrunCount.store(n + 1, std::memory_order_release);
    }
    return 0;
}

[[noreturn]] void Fail(const std::string& text) {
    std::cerr << "timing probe: " << text << '\n';
    std::exit(1);
}

using Clock = std::chrono::steady_clock;

void SleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000)));
}

// Paces a loop at a fixed rate on the monotonic clock.
class Pacer {
public:
    explicit Pacer(long periodNs) : FPeriodNs(periodNs) { clock_gettime(CLOCK_MONOTONIC, &FNext); }
    void Wait() {
        FNext.tv_nsec += FPeriodNs;
        while (FNext.tv_nsec >= 1000000000L) {
            FNext.tv_nsec -= 1000000000L;
            ++FNext.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &FNext, nullptr);
    }

private:
    long FPeriodNs;
    timespec FNext{};
};

// XTest on the display; each action waits until the server has done it and returns the JACK
// frame at that moment.
class Pointer {
public:
    explicit Pointer(int originX, int originY) : FX(originX), FY(originY) {
        FDisplay = XOpenDisplay(nullptr);
        if (FDisplay == nullptr) {
            Fail("cannot open the X display");
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) {
            Fail("the X server has no XTest extension");
        }
    }
    ~Pointer() { XCloseDisplay(FDisplay); }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // Client-area coordinates of the program's window.
    std::uint32_t Move(int x, int y) {
        XTestFakeMotionEvent(FDisplay, -1, FX + x, FY + y, CurrentTime);
        return Done();
    }
    std::uint32_t Button(bool down) {
        XTestFakeButtonEvent(FDisplay, 1, down ? True : False, CurrentTime);
        return Done();
    }
    // A press or release timed from just before it is sent, which the X server does before
    // the round trip ends: the JACK frame before sending, and the round trip in roundTripUs.
    // A long round trip (this thread was held up) leaves the moment uncertain.
    std::uint32_t TimedButton(bool down, jack_time_t& roundTripUs) {
        const jack_time_t before = jack_get_time();
        XTestFakeButtonEvent(FDisplay, 1, down ? True : False, CurrentTime);
        XSync(FDisplay, False);
        roundTripUs = jack_get_time() - before;
        return jack_time_to_frames(probe.client, before);
    }
    std::uint32_t Key(KeySym key) {
        const KeyCode code = XKeysymToKeycode(FDisplay, key);
        XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
        const std::uint32_t frame = Done();
        XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
        Done();
        return frame;
    }

private:
    std::uint32_t Done() {
        XSync(FDisplay, False);
        return jack_frame_time(probe.client);
    }

    Display* FDisplay = nullptr;
    int FX;
    int FY;
};

double Ms(double frames) {
    return frames * 1000.0 / probe.rate;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const double at = p / 100.0 * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(at));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

std::int32_t Since(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

std::size_t EventsNow() {
    return probe.eventCount.load(std::memory_order_acquire);
}

bool IsBend(const MidiEvent& event) {
    return (event.bytes[0] & 0xF0) == 0xE0;
}

int BendValue(const MidiEvent& event) {
    return event.bytes[1] | (event.bytes[2] << 7);
}

void PrintLatencies(const char* name, const std::vector<double>& latencies) {
    std::printf("%s_median_ms=%.2f\n", name, Percentile(latencies, 50));
    std::printf("%s_p95_ms=%.2f\n", name, Percentile(latencies, 95));
    std::printf("%s_jitter_ms=%.2f\n", name, Percentile(latencies, 95) - Percentile(latencies, 5));
}

// Pointer moves at 1 kHz over the board with the button held, back and forth over a stretch
// of one pixel per move; each bend on the port is matched with the move that made it by the
// bend value a slow pass over the same pixels gave.
void RunPort(Pointer& pointer) {
    constexpr int Span = 150;
    constexpr int Sweeps = 20;
    const int x0 = BoardLeft + BoardWidth / 2 - Span / 2;
    const int y = BoardTop + BoardHeight / 2;
    pointer.Move(x0, y);
    SleepMs(50);
    pointer.Button(true);
    SleepMs(200);

    // The slow pass: each pixel's bend, once everything has arrived.
    std::map<int, int> pixelOfBend;
    for (int dx = 0; dx <= Span; ++dx) {
        pointer.Move(x0 + dx, y);
        SleepMs(25);
        const std::size_t n = EventsNow();
        for (std::size_t i = n; i-- > 0;) {
            if (IsBend(probe.events[i])) {
                pixelOfBend[BendValue(probe.events[i])] = x0 + dx;
                break;
            }
        }
    }
    if (pixelOfBend.size() < Span / 2) {
        Fail("the slow pass gave " + std::to_string(pixelOfBend.size()) + " bend values for " +
             std::to_string(Span + 1) + " pixels");
    }
    pointer.Move(x0, y);
    SleepMs(100);

    // The fast pass.
    const std::size_t first = EventsNow();
    const int xrunsBefore = probe.xruns.load();
    std::vector<int> movedTo;
    std::vector<std::uint32_t> movedAt;
    Pacer pacer(1000000);
    for (int sweep = 0; sweep < Sweeps; ++sweep) {
        for (int step = 1; step <= Span; ++step) {
            pacer.Wait();
            const int x = sweep % 2 == 0 ? x0 + step : x0 + Span - step;
            movedAt.push_back(pointer.Move(x, y));
            movedTo.push_back(x);
        }
    }
    SleepMs(200);
    const int xruns = probe.xruns.load() - xrunsBefore;
    pointer.Button(false);
    SleepMs(100);
    const std::size_t last = EventsNow();

    std::vector<double> latencies;
    std::vector<std::uint32_t> bendFrames;
    std::size_t cursor = 0;
    for (std::size_t i = first; i < last; ++i) {
        const MidiEvent& event = probe.events[i];
        if (!IsBend(event)) {
            continue;
        }
        bendFrames.push_back(event.frame);
        const auto pixel = pixelOfBend.find(BendValue(event));
        if (pixel == pixelOfBend.end()) {
            continue;
        }
        // The next move to that pixel, within one sweep.
        for (std::size_t m = cursor; m < movedTo.size() && m < cursor + Span + 1; ++m) {
            if (movedTo[m] == pixel->second) {
                latencies.push_back(Ms(Since(event.frame, movedAt[m])));
                cursor = m + 1;
                break;
            }
        }
    }
    auto spacedLikeAMove = [](const std::vector<std::uint32_t>& frames) {
        std::size_t within = 0;
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const double ms = Ms(Since(frames[i], frames[i - 1]));
            within += ms >= 0.5 && ms <= 1.5 ? 1 : 0;
        }
        return frames.size() > 1
                   ? 100.0 * static_cast<double>(within) / static_cast<double>(frames.size() - 1)
                   : NAN;
    };
    std::printf("moves=%zu\n", movedAt.size());
    std::printf("bends=%zu\n", bendFrames.size());
    std::printf("matched=%zu\n", latencies.size());
    PrintLatencies("port_latency", latencies);
    std::printf("bend_spacing_pct=%.1f\n", spacedLikeAMove(bendFrames));
    std::printf("move_spacing_pct=%.1f\n", spacedLikeAMove(movedAt));
    std::printf("port_xruns=%d\n", xruns);
}

// The first frame at or after `from` whose sample is loud, or none.
bool FindOnset(std::uint32_t from, std::uint32_t& onset) {
    const std::size_t n = probe.cycleCount.load(std::memory_order_acquire);
    for (std::size_t c = 0; c < n; ++c) {
        const Cycle& cycle = probe.cycles[c];
        if (Since(cycle.start + probe.period, from) <= 0 || cycle.firstLoud < 0) {
            continue;
        }
        if (Since(cycle.start + static_cast<std::uint32_t>(cycle.firstLoud), from) >= 0) {
            onset = cycle.start + static_cast<std::uint32_t>(cycle.firstLoud);
            return true;
        }
        // Loud before `from` in this cycle: not an onset after it.
    }
    return false;
}

// True once the last `ms` of audio stayed below the onset level.
bool SilentFor(double ms) {
    const std::size_t n = probe.cycleCount.load(std::memory_order_acquire);
    const auto cyclesNeeded =
        static_cast<std::size_t>(std::ceil(ms / Ms(static_cast<double>(probe.period))));
    if (n < cyclesNeeded) {
        return false;
    }
    for (std::size_t c = n - cyclesNeeded; c < n; ++c) {
        if (probe.cycles[c].peak >= LoudLevel) {
            return false;
        }
    }
    return true;
}

bool WaitSilent(double ms, double timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(timeoutMs));
    while (!SilentFor(ms)) {
        if (Clock::now() > deadline) {
            return false;
        }
        SleepMs(5);
    }
    return true;
}

void ConnectSynth() {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (const char** ports = jack_get_ports(
                probe.client, "^Aerolyre Synth:", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput)) {
            const int result = jack_connect(probe.client, ports[0], jack_port_name(probe.audioIn));
            jack_free(static_cast<void*>(ports));
            if (result != 0) {
                Fail("cannot connect to the synth's output");
            }
            return;
        }
        if (Clock::now() > deadline) {
            Fail("the built-in synth's JACK output did not appear");
        }
        SleepMs(50);
    }
}

// Over `steps` times 400 ms with `action` at the start of each (it returns the JACK frame it
// was done at): the longest time between two of this client's cycles, in frames, and the
// xruns, over the whole time and within the 100 ms after each action. The figures after each
// action tell what the action causes from what the machine does anyway: a machine that
// stalls now and then spreads its stalls over the whole time, an action that makes the synth
// late shows after most actions.
struct CycleGaps {
    std::int32_t longestGap = 0;
    int xruns = 0;
    std::vector<double> stepGapsMs; // the longest gap within 100 ms after each action
    int stepXruns = 0;              // xruns within 100 ms after an action
};

template <typename Action> CycleGaps Watch(int steps, Action action) {
    const std::size_t first = probe.cycleCount.load(std::memory_order_acquire);
    const std::size_t firstXrun = probe.xrunCount.load(std::memory_order_acquire);
    std::vector<std::uint32_t> actedAt;
    for (int step = 0; step < steps; ++step) {
        actedAt.push_back(action());
        SleepMs(400);
    }
    const std::size_t last = probe.cycleCount.load(std::memory_order_acquire);
    const std::size_t lastXrun = probe.xrunCount.load(std::memory_order_acquire);
    CycleGaps window;
    window.xruns = static_cast<int>(lastXrun - firstXrun);
    for (std::size_t c = first + 1; c < last; ++c) {
        window.longestGap =
            std::max(window.longestGap, Since(probe.cycles[c].start, probe.cycles[c - 1].start));
    }
    const auto after = static_cast<std::int32_t>(probe.rate / 10);
    for (const std::uint32_t at : actedAt) {
        std::int32_t longest = 0;
        // A gap counts when the cycle that ends it starts within the 100 ms.
        for (std::size_t c = first + 1; c < last; ++c) {
            const std::int32_t since = Since(probe.cycles[c].start, at);
            if (since > 0 && since <= after) {
                longest =
                    std::max(longest, Since(probe.cycles[c].start, probe.cycles[c - 1].start));
            }
        }
        window.stepGapsMs.push_back(Ms(longest));
        for (std::size_t x = firstXrun; x < lastXrun; ++x) {
            const std::int32_t since = Since(probe.xrunFrames[x], at);
            if (since >= 0 && since <= after) {
                ++window.stepXruns;
            }
        }
    }
    return window;
}

std::uint32_t FrameNow() {
    return jack_frame_time(probe.client);
}

void PrintGaps(const char* name, const CycleGaps& gaps) {
    const double lateMs = 1.5 * Ms(probe.period);
    std::printf("%s_gap_ms=%.2f\n", name, Ms(gaps.longestGap));
    std::printf("%s_xruns=%d\n", name, gaps.xruns);
    std::printf("%s_step_gap_median_ms=%.2f\n", name, Percentile(gaps.stepGapsMs, 50));
    std::printf("%s_late_steps=%ld\n", name,
                static_cast<long>(std::count_if(gaps.stepGapsMs.begin(), gaps.stepGapsMs.end(),
                                                [lateMs](double ms) { return ms > lateMs; })));
    std::printf("%s_step_xruns=%d\n", name, gaps.stepXruns);
}

// Presses on a silent board (the onset of sound), then voice changes with a note held (the
// longest gap between this client's cycles: the synth's output feeds it, so a late synth
// delays it; and the xruns the server reports).
void RunSynth(Pointer& pointer, int presses, int voiceChanges) {
    ConnectSynth();
    const int y = BoardTop + BoardHeight / 2;
    // Focus the voice box, for the key strokes later.
    pointer.Move(VoiceBoxX, VoiceBoxY);
    pointer.Button(true);
    pointer.Button(false);
    SleepMs(300);

    std::vector<double> latencies;
    unsigned seed = 7;
    int measured = 0;
    int slow = 0;
    while (measured < presses) {
        seed = seed * 1103515245u + 12345u;
        // Always the same pitch: the first loud sample of the wave comes at the same time.
        pointer.Move(BoardLeft + BoardWidth / 2, y);
        if (!WaitSilent(150, 5000)) {
            Fail("the synth did not fall silent between presses");
        }
        // A random phase to the cycle, so that a sound quantised to the cycle shows.
        SleepMs(static_cast<double>((seed >> 8) % 6000) / 1000.0);
        jack_time_t roundTripUs = 0;
        const std::uint32_t pressedAt = pointer.TimedButton(true, roundTripUs);
        SleepMs(150);
        pointer.Button(false);
        if (roundTripUs > MaxRoundTripUs) {
            // A machine busy for long gets fewer presses rather than none.
            if (++slow >= 2 * presses) {
                break;
            }
            continue;
        }
        ++measured;
        std::uint32_t onset = 0;
        if (FindOnset(pressedAt, onset)) {
            latencies.push_back(Ms(Since(onset, pressedAt)));
        }
    }
    if (measured == 0) {
        Fail("the X server's round trips stayed slow; no press could be timed");
    }
    std::printf("presses=%d\n", measured);
    std::printf("slow_presses=%d\n", slow);
    std::printf("onsets=%zu\n", latencies.size());
    PrintLatencies("sound_latency", latencies);
    // Each press's, in the order played: outliers and steps show here.
    std::printf("sound_latencies_ms=");
    for (std::size_t i = 0; i < latencies.size(); ++i) {
        std::printf("%s%.2f", i == 0 ? "" : " ", latencies[i]);
    }
    std::printf("\n");

    if (voiceChanges == 0) {
        return;
    }
    WaitSilent(150, 5000);
    pointer.Move(BoardLeft + BoardWidth / 2, y);
    pointer.Button(true);
    SleepMs(300);
    // The same time with the note held and no voice change first: what the machine's load
    // alone gives.
    const CycleGaps quiet = Watch(voiceChanges, [] { return FrameNow(); });
    // Then a key that changes nothing (Shift): what a key stroke alone sets off in the window
    // and the X server, apart from the voice change.
    const CycleGaps shift = Watch(voiceChanges, [&pointer] { return pointer.Key(XK_Shift_L); });
    const CycleGaps changing = Watch(voiceChanges, [&pointer] { return pointer.Key(XK_Up); });
    pointer.Button(false);
    std::printf("voice_changes=%d\n", voiceChanges);
    PrintGaps("quiet", quiet);
    PrintGaps("shift", shift);
    PrintGaps("change", changing);
    std::printf("longest_gap_periods=%.2f\n",
                static_cast<double>(changing.longestGap) / probe.period);
}

// The machine alone: this client with nothing else to do, as long as a hold with voice
// changes, 400 ms a step.
void RunIdle(int steps) {
    PrintGaps("idle", Watch(steps, [] { return FrameNow(); }));
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "port" && mode != "synth" && mode != "idle") {
        std::cerr << "usage: aerolyre_timing_probe port | synth [PRESSES [VOICE_CHANGES]] | "
                     "idle [STEPS]\n";
        return 2;
    }
    const bool port = mode == "port";
    const int presses = argc > 2 ? std::atoi(argv[2]) : 30;
    const int voiceChanges = argc > 3 ? std::atoi(argv[3]) : 10;

    jack_status_t status{};
    probe.client = jack_client_open("aerolyre-timing-probe", JackNoStartServer, &status);
    if (probe.client == nullptr) {
        Fail("cannot open a JACK client");
    }
    probe.period = jack_get_buffer_size(probe.client);
    probe.rate = jack_get_sample_rate(probe.client);
    if (port) {
        probe.midiIn =
            jack_port_register(probe.client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    } else {
        probe.audioIn = jack_port_register(probe.client, "audio_in", JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsInput, 0);
    }
    if ((port ? probe.midiIn : probe.audioIn) == nullptr) {
        Fail("cannot register the input port");
    }
    if (jack_set_process_callback(probe.client, Process, nullptr) != 0 ||
        jack_set_xrun_callback(probe.client, Xrun, nullptr) != 0 ||
        jack_activate(probe.client) != 0) {
        Fail("cannot activate the JACK client");
    }
    if (mode == "idle") {
        RunIdle(argc > 2 ? std::atoi(argv[2]) : 20);
        std::printf("period_ms=%.2f\n", Ms(probe.period));
        jack_client_close(probe.client);
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string word;
    int originX = 0, originY = 0;
    if (!(std::cin >> word >> originX >> originY) || word != "go") {
        Fail("expected \"go X Y\" on stdin");
    }
    // Real-time scheduling, when allowed, keeps the moves at 1 kHz on a busy machine; below
    // the JACK clients' threads (the server's priority less five), so it never delays the
    // synth it measures.
    sched_param priority{};
    priority.sched_priority = 1;
    const bool realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
    std::printf("probe_realtime=%d\n", realtime ? 1 : 0);
    {
        Pointer pointer(originX, originY);
        if (port) {
            RunPort(pointer);
        } else {
            RunSynth(pointer, presses, voiceChanges);
        }
    }
    std::printf("period_ms=%.2f\n", Ms(probe.period));
    std::fflush(stdout);
    jack_client_close(probe.client);
    return 0;
}
