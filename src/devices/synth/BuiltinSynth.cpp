#include "devices/synth/BuiltinSynth.h"

#include "base/PlatformLog.h"
#include "base/ReadableFile.h"
#include "devices/synth/FluidSynthLibrary.h"
#include "devices/synth/SoundFontLocator.h"
#include "devices/synth/SynthMpeZone.h"
#include "devices/synth/SynthPeriodClock.h"
#include "devices/synth/SynthTimeline.h"
#include "midi/MidiVocabulary.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <type_traits>
#include <vector>

namespace aerolyre {

namespace {

constexpr const char* LogSource = "FluidSynth";
// GS and XG resets address device 10h + n; FluidSynth honours them only for its own id.
constexpr int DeviceId = 16;

enum class LoadStatus { Loading, Loaded, Failed };

// Sets one FluidSynth setting of the type of value; a refusal goes to the platform log.
template <typename Value>
bool SetSetting(const FluidSynthLibrary& library, fluid_settings_t* settings, const char* name,
                Value value) {
    int result = FLUID_FAILED;
    if constexpr (std::is_same_v<Value, const char*>) {
        result = library.fluid_settings_setstr(settings, name, value);
    } else if constexpr (std::is_floating_point_v<Value>) {
        result = library.fluid_settings_setnum(settings, name, static_cast<double>(value));
    } else {
        static_assert(std::is_integral_v<Value>, "a setting is a number or a text");
        result = library.fluid_settings_setint(settings, name, static_cast<int>(value));
    }
    if (result != FLUID_OK) {
        PlatformLog::Write(LogSource, std::string("cannot set ") + name);
        return false;
    }
    return true;
}

// FluidSynth's default pitch-wheel modulator has 12700 cents, which bends by 127/128 of the
// sensitivity; 12800 makes a full bend exactly the sensitivity set through RPN 0/0.
bool CorrectPitchWheelModulator(const FluidSynthLibrary& library, fluid_synth_t* synth) {
    fluid_mod_t* mod = library.new_fluid_mod();
    if (mod == nullptr) {
        return false;
    }
    library.fluid_mod_set_source1(mod, FLUID_MOD_PITCHWHEEL,
                                  FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_BIPOLAR |
                                      FLUID_MOD_POSITIVE);
    library.fluid_mod_set_source2(mod, FLUID_MOD_PITCHWHEELSENS,
                                  FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_UNIPOLAR |
                                      FLUID_MOD_POSITIVE);
    library.fluid_mod_set_dest(mod, GEN_FINETUNE);
    library.fluid_mod_set_amount(mod, 12800.0);
    const int result = library.fluid_synth_add_default_mod(synth, mod, FLUID_SYNTH_OVERWRITE);
    library.delete_fluid_mod(mod);
    return result == FLUID_OK;
}

void PlayEvent(const FluidSynthLibrary& library, fluid_synth_t* synth,
               const SynthEventQueue::Event& event) {
    // FluidSynth logs what it refuses (a missing preset, say); a note-off for a note that is
    // not sounding fails quietly and is no error here.
    if (event.length == 0) {
        const std::vector<std::uint8_t>& sysex = event.sysex;
        std::size_t end = sysex.size();
        if (end > 1 && sysex[end - 1] == midi::SysExEnd) {
            --end;
        }
        if (end > 1) {
            (void)library.fluid_synth_sysex(synth, reinterpret_cast<const char*>(sysex.data() + 1),
                                            static_cast<int>(end - 1), nullptr, nullptr, nullptr,
                                            0);
        }
        return;
    }
    const std::uint8_t status = event.bytes[0];
    const int channel = status & 0x0F;
    const int data1 = event.bytes[1];
    const int data2 = event.bytes[2];
    switch (status & 0xF0) {
    case midi::NoteOff:
        (void)library.fluid_synth_noteoff(synth, channel, data1);
        break;
    case midi::NoteOn:
        if (data2 == 0) {
            (void)library.fluid_synth_noteoff(synth, channel, data1);
        } else {
            (void)library.fluid_synth_noteon(synth, channel, data1, data2);
        }
        break;
    case midi::PolyPressure:
        (void)library.fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case midi::ControlChange:
        (void)library.fluid_synth_cc(synth, channel, data1, data2);
        break;
    case midi::ProgramChange:
        (void)library.fluid_synth_program_change(synth, channel, data1);
        break;
    case midi::ChannelPressure:
        (void)library.fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case midi::PitchBend:
        (void)library.fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        if (status == midi::SystemReset) {
            (void)library.fluid_synth_system_reset(synth);
        }
        break;
    }
}

constexpr int DrumChannel = 9;
// The SoundFont bank of drum kits, which FluidSynth gives a drum channel.
constexpr int DrumBank = 128;
constexpr int StandardKit = 0;

// Makes channel melodic. A channel that was drums still has the drum bank, where a program
// would find a kit (or only the fallback to bank 0): bank 0, and its program chosen again
// there. False when FluidSynth refuses.
bool MakeMelodic(const FluidSynthLibrary& library, fluid_synth_t* synth, int channel) {
    if (library.fluid_synth_set_channel_type(synth, channel, CHANNEL_TYPE_MELODIC) != FLUID_OK) {
        return false;
    }
    int soundFont = 0;
    int bank = 0;
    int program = 0;
    if (library.fluid_synth_get_program(synth, channel, &soundFont, &bank, &program) != FLUID_OK) {
        return false;
    }
    if (bank != DrumBank) {
        return true;
    }
    return library.fluid_synth_bank_select(synth, channel, 0) == FLUID_OK &&
           library.fluid_synth_program_change(synth, channel, std::clamp(program, 0, 127)) ==
               FLUID_OK;
}

// Channel 10 drums again with the standard kit, as after a reset.
bool MakeDrums(const FluidSynthLibrary& library, fluid_synth_t* synth) {
    return library.fluid_synth_set_channel_type(synth, DrumChannel, CHANNEL_TYPE_DRUM) ==
               FLUID_OK &&
           library.fluid_synth_bank_select(synth, DrumChannel, DrumBank) == FLUID_OK &&
           library.fluid_synth_program_change(synth, DrumChannel, StandardKit) == FLUID_OK;
}

} // namespace

struct BuiltinSynth::Impl {
    Config FConfig;
    std::string FSoundFont;

    // Set by the loader; the synth is published last, so whoever sees it sees the library.
    const FluidSynthLibrary* FLibrary = nullptr;
    fluid_settings_t* FSettings = nullptr;
    fluid_audio_driver_t* FDriver = nullptr;
    std::atomic<fluid_synth_t*> FSynth{nullptr};
    std::atomic<bool> FClosing{false};

    mutable std::mutex FMutex; // guards FQueue, FStatus, FFailure, FSampleRate, FDriverName
    std::condition_variable FLoadedChanged;
    SynthEventQueue FQueue;
    LoadStatus FStatus = LoadStatus::Loading;
    MMRESULT FFailure = MMSYSERR_NOERROR;
    bool FReportedFull = false;
    double FSampleRate = 48000.0;
    std::string FDriverName;

    std::thread FLoader;
    // Stamps messages as they are sent; empty when they are not (offline without a clock).
    std::function<std::int64_t()> FClock;
    // Used by the rendering thread only.
    std::vector<SynthEventQueue::Event> FBatch;
    double FRenderRate = 0.0;
    int FRenderFrames = 0;
    SynthPeriodClock FPeriodClock;
    SynthMpeZone FMpeZone;
    // Channel 10 plays in an MPE zone, melodic, until the zone leaves it.
    bool FDrumChannelInZone = false;

    explicit Impl(const Config& c) : FConfig(c), FQueue(c.queueCapacity), FClock(c.clock) {
        FBatch.reserve(MessagesPerPeriod);
        FRenderRate = c.sampleRate;
        if (!FClock && c.output == Output::AudioDevice) {
            FClock = [] {
                return static_cast<std::int64_t>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
            };
        }
    }

    ~Impl() {
        // The loader finishes first (it skips the SoundFont when told early enough), then
        // the audio thread stops; only then go the synth and its settings.
        FClosing.store(true);
        if (FLoader.joinable()) {
            FLoader.join();
        }
        if (FDriver != nullptr) {
            FLibrary->delete_fluid_audio_driver(FDriver);
        }
        if (fluid_synth_t* s = FSynth.exchange(nullptr)) {
            FLibrary->delete_fluid_synth(s);
        }
        if (FSettings != nullptr) {
            FLibrary->delete_fluid_settings(FSettings);
        }
    }

    // The loader's work: FluidSynth, its settings, the audio output, then the SoundFont.
    // Messages sent meanwhile wait in the queue.
    void Start() {
        FLibrary = FluidSynthLibrary::Get();
        if (FLibrary == nullptr) {
            Finish(nullptr, MMSYSERR_NODRIVER);
            return;
        }
        FSettings = FLibrary->new_fluid_settings();
        if (FSettings == nullptr) {
            PlatformLog::Write(LogSource, "cannot create the FSettings");
            Finish(nullptr, MMSYSERR_NOMEM);
            return;
        }
        if (!ConfigureSettings()) {
            Finish(nullptr, MMSYSERR_ERROR);
            return;
        }
        if (FConfig.output == Output::AudioDevice && !OpenAudio()) {
            Finish(nullptr, MIDIERR_NOAUDIO);
            return;
        }
        if (!FClosing.load()) {
            Load();
        }
    }

    // Publishes the outcome: the loaded synth, or the code that every later Send returns.
    void Finish(fluid_synth_t* s, MMRESULT code) {
        FSynth.store(s, std::memory_order_release);
        {
            const std::lock_guard lock(FMutex);
            FStatus = s != nullptr ? LoadStatus::Loaded : LoadStatus::Failed;
            FFailure = code;
        }
        FLoadedChanged.notify_all();
    }

    bool ConfigureSettings() {
        bool ok = SetSetting(*FLibrary, FSettings, "synth.sample-rate", FConfig.sampleRate);
        ok = SetSetting(*FLibrary, FSettings, "synth.device-id", DeviceId) && ok;
        // Pinning a 140 MB SoundFont in RAM fails under the usual memlock limit.
        ok = SetSetting(*FLibrary, FSettings, "synth.lock-memory", 0) && ok;
        // Every sample loads with the SoundFont, on the loading thread. Loading a voice's
        // samples when a channel first selects it happens on the rendering thread and stalls
        // it for up to tens of ms (an audible gap at a voice change); holding all of
        // FluidR3_GM's samples costs more memory instead.
        ok = SetSetting(*FLibrary, FSettings, "synth.dynamic-sample-loading", 0) && ok;
        // Only the rendering thread touches the synth once it is loaded.
        ok = SetSetting(*FLibrary, FSettings, "synth.threadsafe-api", 0) && ok;
        ok = SetSetting(*FLibrary, FSettings, "audio.period-size", PeriodFrames) && ok;
        ok = SetSetting(*FLibrary, FSettings, "audio.periods", Periods) && ok;
        ok = SetSetting(*FLibrary, FSettings, "audio.jack.id", "Aerolyre Synth") && ok;
        ok = SetSetting(*FLibrary, FSettings, "audio.jack.autoconnect", 1) && ok;
        return ok;
    }

    static int AudioCallback(void* data, int len, int /*nfx*/, float* /*fx*/[], int nout,
                             float* out[]) {
        auto* self = static_cast<Impl*>(data);
        if (nout < 2) {
            return FLUID_FAILED;
        }
        return self->RenderPeriod(len, out[0], out[1]);
    }

    // Renders one period into left and right, which hold zeros. Runs on the audio thread (or
    // the offline caller); it never waits for the sending thread: when that one holds the
    // lock, the waiting messages are taken in the next period (at its start, being late).
    int RenderPeriod(int frames, float* left, float* right) {
        fluid_synth_t* s = FSynth.load(std::memory_order_acquire);
        if (s == nullptr) {
            return FLUID_OK;
        }
        // The period's start on the device's grid, not the moment this callback runs; the
        // messages stamped since stay for the next period. Offline without a clock, every
        // waiting message plays at the start.
        std::int64_t startNs = SynthEventQueue::NoLimit;
        {
            std::unique_lock lock(FMutex, std::try_to_lock);
            if (lock.owns_lock()) {
                if (FClock && (FSampleRate != FRenderRate || frames != FRenderFrames)) {
                    FRenderRate = FSampleRate;
                    FRenderFrames = frames;
                    SetMergeWindow();
                }
                // Read with the lock held: whatever is stamped later waits behind.
                if (FClock) {
                    startNs = FPeriodClock.Start(FClock(), FRenderRate, frames);
                }
                FQueue.Pop(FBatch, MessagesPerPeriod, startNs);
            } else if (FClock) {
                // Nothing is taken, but the grid still learns from this reading.
                (void)FPeriodClock.Start(FClock(), FRenderRate, frames);
            }
        }
        const SynthTimeline timeline(startNs, FRenderRate, frames);
        // FluidSynth puts voices that all-sound-off has just stopped back into their release
        // when all-notes-off follows before they are rendered; such an all-notes-off has
        // nothing left to end and is skipped.
        std::bitset<16> silenced;
        std::size_t next = 0;
        int done = 0;
        int result = FLUID_OK;
        while (done < frames && result == FLUID_OK) {
            // Messages in order, up to the first one due in a later sub-block.
            for (; next < FBatch.size(); ++next) {
                const SynthEventQueue::Event& event = FBatch[next];
                if (FClock && timeline.FrameOf(event.timeNs) > done) {
                    break;
                }
                const int kind = event.bytes[0] & 0xF0;
                const std::size_t channel = event.bytes[0] & 0x0F;
                if (event.length == 3 && kind == midi::ControlChange &&
                    event.bytes[1] == midi::CcAllNotesOff && silenced.test(channel)) {
                    continue;
                }
                PlayEvent(*FLibrary, s, event);
                if (event.length != 0) {
                    if (const std::optional<int> members =
                            FMpeZone.Configures(std::span(event.bytes, event.length))) {
                        PlayMpeZone(s, *members);
                    }
                }
                if (event.length == 3 && kind == midi::ControlChange &&
                    event.bytes[1] == midi::CcAllSoundOff) {
                    silenced.set(channel);
                } else if (event.length == 3 && kind == midi::NoteOn && event.bytes[2] != 0) {
                    silenced.reset(channel);
                }
            }
            // Up to the next message's sub-block, or the whole rest once all are given.
            const int end = next < FBatch.size() ? timeline.FrameOf(FBatch[next].timeNs) : frames;
            result = Process(s, end - done, left + done, right + done);
            done = end;
            silenced.reset();
        }
        FBatch.clear();
        return result;
    }

    // Like an MPE synth, every member channel of the lower zone plays the voice it is sent,
    // channel 10 too, which General MIDI keeps for drums; once the zone leaves channel 10 it
    // is drums again. (A reset of the synth makes it drums itself.)
    void PlayMpeZone(fluid_synth_t* s, int members) {
        bool ok = true;
        for (int channel = 1; channel <= members; ++channel) {
            ok = MakeMelodic(*FLibrary, s, channel) && ok;
        }
        const bool inZone = DrumChannel <= members;
        if (FDrumChannelInZone && !inZone) {
            ok = MakeDrums(*FLibrary, s) && ok;
        }
        FDrumChannelInZone = inZone;
        if (!ok) {
            PlatformLog::Write(LogSource, "cannot set the channels of the MPE zone of " +
                                              std::to_string(members) + " channels");
        }
    }

    int Process(fluid_synth_t* s, int frames, float* left, float* right) {
        float* outs[2] = {left, right};
        // No separate effect outputs: reverb and chorus are mixed into the dry signal.
        float* fx[4] = {left, right, left, right};
        return FLibrary->fluid_synth_process(s, frames, 4, fx, 2, outs);
    }

    // Values sent within one sub-block of each other merge; so does everything once the
    // oldest waiting message is two periods old (rendering has fallen behind, and timing is
    // lost anyway). Called with FMutex held.
    void SetMergeWindow() {
        const double frameNs = 1e9 / FRenderRate;
        FQueue.SetMergeWindow(static_cast<std::int64_t>(SynthTimeline::SubBlockFrames * frameNs),
                              static_cast<std::int64_t>(2 * FRenderFrames * frameNs));
    }

    // Tries the outputs in order. The libraries' messages about outputs that fail are kept
    // back: when one opens they do not matter, when none does one line tells why.
    bool OpenAudio() {
        struct Candidate {
            const char* name;
            bool onlyWithJackServer;
        };
        std::string reasons;
        // PipeWire serves PulseAudio clients too. JACK only when a server already runs:
        // the sample rate must be the server's, and libjack must not start one.
        for (const Candidate& candidate :
             {Candidate{"pulseaudio", false}, Candidate{"alsa", false}, Candidate{"jack", true}}) {
            const PlatformLog::Capture capture;
            std::string reason;
            if (TryAudio(candidate.name, candidate.onlyWithJackServer, reason)) {
                const std::lock_guard lock(FMutex);
                FDriverName = candidate.name;
                return true;
            }
            if (reason.empty()) {
                reason = capture.Last(LogSource);
            }
            reasons += std::string(reasons.empty() ? "" : "; ") + candidate.name + ": " +
                       (reason.empty() ? "does not open" : reason);
        }
        PlatformLog::Write(LogSource, "no audio output opened (" + reasons + ")");
        return false;
    }

    bool TryAudio(const char* name, bool onlyWithJackServer, std::string& reason) {
        if (onlyWithJackServer) {
            const std::uint32_t rate =
                FConfig.audioServerSampleRate ? FConfig.audioServerSampleRate() : 0;
            if (rate == 0) {
                reason = "no server runs";
                return false;
            }
            if (!SetSetting(*FLibrary, FSettings, "synth.sample-rate", static_cast<double>(rate))) {
                return false;
            }
            const std::lock_guard lock(FMutex);
            FSampleRate = rate;
        }
        if (!SetSetting(*FLibrary, FSettings, "audio.driver", name)) {
            return false;
        }
        FDriver = FLibrary->new_fluid_audio_driver2(FSettings, &Impl::AudioCallback, this);
        return FDriver != nullptr;
    }

    void Load() {
        std::string reason;
        MMRESULT code = MIDIERR_NOSOUNDFONT;
        fluid_synth_t* s = nullptr;
        {
            const PlatformLog::Capture capture;
            s = FLibrary->new_fluid_synth(FSettings);
            if (s == nullptr) {
                reason = "cannot create the synthesizer";
                code = MMSYSERR_NOMEM;
            } else if (FLibrary->fluid_synth_sfload(s, FSoundFont.c_str(), 1) == FLUID_FAILED) {
                reason = "cannot load the SoundFont " + FSoundFont;
                if (const std::string why = capture.First(LogSource); !why.empty()) {
                    reason += " (" + why + ")";
                }
                FLibrary->delete_fluid_synth(s);
                s = nullptr;
            }
            if (s != nullptr) {
                capture.Replay(); // warnings about a SoundFont that loaded
            }
        }
        if (s != nullptr && !CorrectPitchWheelModulator(*FLibrary, s)) {
            PlatformLog::Write(LogSource, "cannot correct the pitch-wheel modulator; "
                                          "bends fall short by 1/128 of the range");
        }
        if (!reason.empty()) {
            PlatformLog::Write(LogSource, reason);
        }
        Finish(s, s != nullptr ? MMSYSERR_NOERROR : code);
    }
};

bool BuiltinSynth::TakesSoundFont(const std::string& file) {
    const FluidSynthLibrary* library = FluidSynthLibrary::Get();
    if (library == nullptr) {
        return true;
    }
    // FluidSynth says what it expected in the header; the answer says it for the caller.
    const PlatformLog::Capture quiet;
    return library->fluid_is_soundfont(file.c_str()) != 0;
}

std::string BuiltinSynth::SoundFontProblem(const std::string& file) {
    if (const std::string why = UnreadableFileReason(file); !why.empty()) {
        return "cannot read \"" + file + "\": " + why;
    }
    if (!TakesSoundFont(file)) {
        return "FluidSynth does not take \"" + file + "\" as a SoundFont (.sf2 or .sf3)";
    }
    return {};
}

MMRESULT BuiltinSynth::Open(const Config& config, std::unique_ptr<BuiltinSynth>& synth) {
    auto impl = std::make_unique<Impl>(config);
    impl->FSoundFont = config.soundFont.empty() ? SoundFontLocator::Find() : config.soundFont;
    std::error_code error;
    if (impl->FSoundFont.empty() || !std::filesystem::is_regular_file(impl->FSoundFont, error)) {
        PlatformLog::Write(LogSource, impl->FSoundFont.empty()
                                          ? "no General MIDI SoundFont at the standard places"
                                          : "no SoundFont file " + impl->FSoundFont);
        return MIDIERR_NOSOUNDFONT;
    }
    impl->FSampleRate = config.sampleRate;
    Impl* raw = impl.get();
    try {
        impl->FLoader = std::thread([raw] { raw->Start(); });
    } catch (const std::system_error& e) {
        PlatformLog::Write(LogSource, std::string("cannot start opening the synth: ") + e.what());
        return MMSYSERR_NOMEM;
    }
    synth.reset(new BuiltinSynth(std::move(impl)));
    return MMSYSERR_NOERROR;
}

BuiltinSynth::BuiltinSynth(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}

BuiltinSynth::~BuiltinSynth() = default;

MMRESULT BuiltinSynth::Send(std::span<const std::uint8_t> message) {
    const std::lock_guard lock(FImpl->FMutex);
    if (FImpl->FStatus == LoadStatus::Failed) {
        return FImpl->FFailure;
    }
    // Stamped under the lock, so the times rise in the queue's order.
    const std::int64_t timeNs = FImpl->FClock ? FImpl->FClock() : 0;
    if (FImpl->FQueue.Push(message, timeNs) == SynthEventQueue::PushResult::Full) {
        if (!FImpl->FReportedFull) {
            FImpl->FReportedFull = true;
            PlatformLog::Write(LogSource, "the synth has stopped rendering; messages are "
                                          "refused until it catches up");
        }
        return MIDIERR_NOTREADY;
    }
    return MMSYSERR_NOERROR;
}

bool BuiltinSynth::WaitUntilLoaded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FImpl->FMutex);
    FImpl->FLoadedChanged.wait_for(lock, timeout,
                                   [this] { return FImpl->FStatus != LoadStatus::Loading; });
    return FImpl->FStatus == LoadStatus::Loaded;
}

MMRESULT BuiltinSynth::LoadState() const {
    const std::lock_guard lock(FImpl->FMutex);
    switch (FImpl->FStatus) {
    case LoadStatus::Loaded:
        return MMSYSERR_NOERROR;
    case LoadStatus::Failed:
        return FImpl->FFailure;
    default:
        return MIDIERR_NOTREADY;
    }
}

bool BuiltinSynth::Render(float* left, float* right, int frames) {
    if (FImpl->FConfig.output != Output::Offline) {
        return false;
    }
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    for (int done = 0; done < frames; done += PeriodFrames) {
        const int length = std::min(PeriodFrames, frames - done);
        if (FImpl->RenderPeriod(length, left + done, right + done) != FLUID_OK) {
            PlatformLog::Write(LogSource, "rendering failed");
            return false;
        }
    }
    return true;
}

int BuiltinSynth::SoundingVoices() const {
    fluid_synth_t* synth = FImpl->FSynth.load(std::memory_order_acquire);
    if (FImpl->FConfig.output != Output::Offline || synth == nullptr) {
        return -1;
    }
    return FImpl->FLibrary->fluid_synth_get_active_voice_count(synth);
}

double BuiltinSynth::SampleRate() const {
    const std::lock_guard lock(FImpl->FMutex);
    return FImpl->FSampleRate;
}

std::string BuiltinSynth::AudioDriver() const {
    const std::lock_guard lock(FImpl->FMutex);
    return FImpl->FDriverName;
}

std::string BuiltinSynth::SoundFont() const {
    return FImpl->FSoundFont;
}

std::size_t BuiltinSynth::WaitingMessages() const {
    const std::lock_guard lock(FImpl->FMutex);
    return FImpl->FQueue.Size();
}

} // namespace aerolyre
