#include "platform/BuiltinSynth.h"

#include "platform/AlsaMidiPorts.h"
#include "platform/FluidSynthLibrary.h"
#include "platform/JackMidiPorts.h"
#include "platform/PlatformLog.h"
#include "platform/SoundFontLocator.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr const char* kLogSource = "FluidSynth";
// GS and XG resets address device 10h + n; FluidSynth honours them only for its own id.
constexpr int kDeviceId = 16;
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kAllNotesOff = 123;

enum class LoadStatus { Loading, Loaded, Failed };

bool SetInt(const FluidSynthLibrary& fl, fluid_settings_t* settings, const char* name, int value) {
    if (fl.fluid_settings_setint(settings, name, value) != FLUID_OK) {
        PlatformLog::Write(kLogSource, std::string("cannot set ") + name);
        return false;
    }
    return true;
}

bool SetNum(const FluidSynthLibrary& fl, fluid_settings_t* settings, const char* name,
            double value) {
    if (fl.fluid_settings_setnum(settings, name, value) != FLUID_OK) {
        PlatformLog::Write(kLogSource, std::string("cannot set ") + name);
        return false;
    }
    return true;
}

bool SetStr(const FluidSynthLibrary& fl, fluid_settings_t* settings, const char* name,
            const char* value) {
    if (fl.fluid_settings_setstr(settings, name, value) != FLUID_OK) {
        PlatformLog::Write(kLogSource, std::string("cannot set ") + name + " to " + value);
        return false;
    }
    return true;
}

// FluidSynth's default pitch-wheel modulator has 12700 cents, which bends by 127/128 of the
// sensitivity; 12800 makes a full bend exactly the sensitivity set through RPN 0/0.
bool CorrectPitchWheelModulator(const FluidSynthLibrary& fl, fluid_synth_t* synth) {
    fluid_mod_t* mod = fl.new_fluid_mod();
    if (mod == nullptr) {
        return false;
    }
    fl.fluid_mod_set_source1(mod, FLUID_MOD_PITCHWHEEL,
                             FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_BIPOLAR |
                                 FLUID_MOD_POSITIVE);
    fl.fluid_mod_set_source2(mod, FLUID_MOD_PITCHWHEELSENS,
                             FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_UNIPOLAR |
                                 FLUID_MOD_POSITIVE);
    fl.fluid_mod_set_dest(mod, GEN_FINETUNE);
    fl.fluid_mod_set_amount(mod, 12800.0);
    const int result = fl.fluid_synth_add_default_mod(synth, mod, FLUID_SYNTH_OVERWRITE);
    fl.delete_fluid_mod(mod);
    return result == FLUID_OK;
}

void Apply(const FluidSynthLibrary& fl, fluid_synth_t* synth, const SynthEventQueue::Event& event) {
    // FluidSynth logs what it refuses (a missing preset, say); a note-off for a note that is
    // not sounding fails quietly and is no error here.
    if (event.length == 0) {
        const std::vector<std::uint8_t>& sysex = event.sysex;
        std::size_t end = sysex.size();
        if (end > 1 && sysex[end - 1] == 0xF7) {
            --end;
        }
        if (end > 1) {
            (void)fl.fluid_synth_sysex(synth, reinterpret_cast<const char*>(sysex.data() + 1),
                                       static_cast<int>(end - 1), nullptr, nullptr, nullptr, 0);
        }
        return;
    }
    const std::uint8_t status = event.bytes[0];
    const int channel = status & 0x0F;
    const int data1 = event.bytes[1];
    const int data2 = event.bytes[2];
    switch (status & 0xF0) {
    case 0x80:
        (void)fl.fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0) {
            (void)fl.fluid_synth_noteoff(synth, channel, data1);
        } else {
            (void)fl.fluid_synth_noteon(synth, channel, data1, data2);
        }
        break;
    case 0xA0:
        (void)fl.fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        (void)fl.fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        (void)fl.fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        (void)fl.fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        (void)fl.fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        if (status == 0xFF) {
            (void)fl.fluid_synth_system_reset(synth);
        }
        break;
    }
}

} // namespace

struct BuiltinSynth::Impl {
    Config config;
    std::string soundFont;

    // Set by the loader; the synth is published last, so whoever sees it sees the library.
    const FluidSynthLibrary* fl = nullptr;
    fluid_settings_t* settings = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    std::atomic<fluid_synth_t*> synth{nullptr};
    std::atomic<bool> closing{false};

    mutable std::mutex mutex; // guards queue, status, failure, sampleRate, driverName
    std::condition_variable loadedChanged;
    SynthEventQueue queue;
    LoadStatus status = LoadStatus::Loading;
    MMRESULT failure = MMSYSERR_NOERROR;
    bool reportedFull = false;
    double sampleRate = 48000.0;
    std::string driverName;

    std::thread loader;
    // Used by the rendering thread only.
    std::vector<SynthEventQueue::Event> batch;

    explicit Impl(const Config& c) : config(c), queue(c.queueCapacity) {
        batch.reserve(MessagesPerPeriod);
    }

    ~Impl() {
        // The loader finishes first (it skips the SoundFont when told early enough), then
        // the audio thread stops; only then go the synth and its settings.
        closing.store(true);
        if (loader.joinable()) {
            loader.join();
        }
        if (driver != nullptr) {
            fl->delete_fluid_audio_driver(driver);
        }
        if (fluid_synth_t* s = synth.exchange(nullptr)) {
            fl->delete_fluid_synth(s);
        }
        if (settings != nullptr) {
            fl->delete_fluid_settings(settings);
        }
    }

    // The loader's work: FluidSynth, its settings, the audio output, then the SoundFont.
    // Messages sent meanwhile wait in the queue.
    void Start() {
        fl = FluidSynthLibrary::Get();
        if (fl == nullptr) {
            Finish(nullptr, MMSYSERR_NODRIVER);
            return;
        }
        settings = fl->new_fluid_settings();
        if (settings == nullptr) {
            PlatformLog::Write(kLogSource, "cannot create the settings");
            Finish(nullptr, MMSYSERR_NOMEM);
            return;
        }
        if (!ConfigureSettings()) {
            Finish(nullptr, MMSYSERR_ERROR);
            return;
        }
        if (config.output == Output::AudioDevice && !OpenAudio()) {
            Finish(nullptr, MIDIERR_NOAUDIO);
            return;
        }
        if (!closing.load()) {
            Load();
        }
    }

    // Publishes the outcome: the loaded synth, or the code that every later Send returns.
    void Finish(fluid_synth_t* s, MMRESULT code) {
        synth.store(s, std::memory_order_release);
        {
            const std::lock_guard lock(mutex);
            status = s != nullptr ? LoadStatus::Loaded : LoadStatus::Failed;
            failure = code;
        }
        loadedChanged.notify_all();
    }

    bool ConfigureSettings() {
        bool ok = SetNum(*fl, settings, "synth.sample-rate", config.sampleRate);
        ok = SetInt(*fl, settings, "synth.device-id", kDeviceId) && ok;
        // Pinning a 140 MB SoundFont in RAM fails under the usual memlock limit.
        ok = SetInt(*fl, settings, "synth.lock-memory", 0) && ok;
        // Only the samples of the voices in use are held: FluidR3_GM's 140 MB of samples
        // would otherwise all stay resident. A voice's samples load when a channel first
        // selects it (tens of ms, on the rendering thread, right after the all-notes-off of
        // the settings sequence).
        ok = SetInt(*fl, settings, "synth.dynamic-sample-loading", 1) && ok;
        // Only the rendering thread touches the synth once it is loaded.
        ok = SetInt(*fl, settings, "synth.threadsafe-api", 0) && ok;
        ok = SetInt(*fl, settings, "audio.period-size", PeriodFrames) && ok;
        ok = SetInt(*fl, settings, "audio.periods", Periods) && ok;
        ok = SetStr(*fl, settings, "audio.jack.id", "Aerolyre Synth") && ok;
        ok = SetInt(*fl, settings, "audio.jack.autoconnect", 1) && ok;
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
    // lock, the waiting messages are taken in the next period.
    int RenderPeriod(int frames, float* left, float* right) {
        fluid_synth_t* s = synth.load(std::memory_order_acquire);
        if (s == nullptr) {
            return FLUID_OK;
        }
        {
            std::unique_lock lock(mutex, std::try_to_lock);
            if (lock.owns_lock()) {
                queue.Pop(batch, MessagesPerPeriod);
            }
        }
        // FluidSynth puts voices that all-sound-off has just stopped back into their release
        // when all-notes-off follows before they are rendered; such an all-notes-off has
        // nothing left to end and is skipped.
        std::bitset<16> silenced;
        for (const SynthEventQueue::Event& event : batch) {
            const int kind = event.bytes[0] & 0xF0;
            const std::size_t channel = event.bytes[0] & 0x0F;
            if (event.length == 3 && kind == 0xB0 && event.bytes[1] == kAllNotesOff &&
                silenced.test(channel)) {
                continue;
            }
            Apply(*fl, s, event);
            if (event.length == 3 && kind == 0xB0 && event.bytes[1] == kAllSoundOff) {
                silenced.set(channel);
            } else if (event.length == 3 && kind == 0x90 && event.bytes[2] != 0) {
                silenced.reset(channel);
            }
        }
        batch.clear();
        float* outs[2] = {left, right};
        // No separate effect outputs: reverb and chorus are mixed into the dry signal.
        float* fx[4] = {left, right, left, right};
        return fl->fluid_synth_process(s, frames, 4, fx, 2, outs);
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
                const std::lock_guard lock(mutex);
                driverName = candidate.name;
                return true;
            }
            if (reason.empty()) {
                reason = capture.Last(kLogSource);
            }
            reasons += std::string(reasons.empty() ? "" : "; ") + candidate.name + ": " +
                       (reason.empty() ? "does not open" : reason);
        }
        PlatformLog::Write(kLogSource, "no audio output opened (" + reasons + ")");
        return false;
    }

    bool TryAudio(const char* name, bool onlyWithJackServer, std::string& reason) {
        if (onlyWithJackServer) {
            const std::uint32_t rate = JackMidiPorts::ServerSampleRate();
            if (rate == 0) {
                reason = "no server runs";
                return false;
            }
            if (!SetNum(*fl, settings, "synth.sample-rate", rate)) {
                return false;
            }
            const std::lock_guard lock(mutex);
            sampleRate = rate;
        }
        if (!SetStr(*fl, settings, "audio.driver", name)) {
            return false;
        }
        driver = fl->new_fluid_audio_driver2(settings, &Impl::AudioCallback, this);
        return driver != nullptr;
    }

    void Load() {
        std::string reason;
        MMRESULT code = MIDIERR_NOSOUNDFONT;
        fluid_synth_t* s = nullptr;
        {
            const PlatformLog::Capture capture;
            s = fl->new_fluid_synth(settings);
            if (s == nullptr) {
                reason = "cannot create the synthesizer";
                code = MMSYSERR_NOMEM;
            } else if (fl->fluid_synth_sfload(s, soundFont.c_str(), 1) == FLUID_FAILED) {
                reason = "cannot load the SoundFont " + soundFont;
                if (const std::string why = capture.First(kLogSource); !why.empty()) {
                    reason += " (" + why + ")";
                }
                fl->delete_fluid_synth(s);
                s = nullptr;
            }
            if (s != nullptr) {
                capture.Replay(); // warnings about a SoundFont that loaded
            }
        }
        if (s != nullptr && !CorrectPitchWheelModulator(*fl, s)) {
            PlatformLog::Write(kLogSource, "cannot correct the pitch-wheel modulator; "
                                           "bends fall short by 1/128 of the range");
        }
        if (!reason.empty()) {
            PlatformLog::Write(kLogSource, reason);
        }
        Finish(s, s != nullptr ? MMSYSERR_NOERROR : code);
    }
};

MMRESULT BuiltinSynth::Open(const Config& config, std::unique_ptr<BuiltinSynth>& synth) {
    AlsaMidiPorts::RouteLibraryMessages();
    JackMidiPorts::PrepareLibrary();

    auto impl = std::make_unique<Impl>(config);
    impl->soundFont = config.soundFont.empty() ? SoundFontLocator::Find() : config.soundFont;
    std::error_code error;
    if (impl->soundFont.empty() || !std::filesystem::is_regular_file(impl->soundFont, error)) {
        PlatformLog::Write(kLogSource, impl->soundFont.empty()
                                           ? "no General MIDI SoundFont at the standard places"
                                           : "no SoundFont file " + impl->soundFont);
        return MIDIERR_NOSOUNDFONT;
    }
    impl->sampleRate = config.sampleRate;
    Impl* raw = impl.get();
    try {
        impl->loader = std::thread([raw] { raw->Start(); });
    } catch (const std::system_error& e) {
        PlatformLog::Write(kLogSource, std::string("cannot start opening the synth: ") + e.what());
        return MMSYSERR_NOMEM;
    }
    synth.reset(new BuiltinSynth(std::move(impl)));
    return MMSYSERR_NOERROR;
}

BuiltinSynth::BuiltinSynth(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}

BuiltinSynth::~BuiltinSynth() = default;

MMRESULT BuiltinSynth::Send(std::span<const std::uint8_t> message) {
    const std::lock_guard lock(FImpl->mutex);
    if (FImpl->status == LoadStatus::Failed) {
        return FImpl->failure;
    }
    if (FImpl->queue.Push(message) == SynthEventQueue::PushResult::Full) {
        if (!FImpl->reportedFull) {
            FImpl->reportedFull = true;
            PlatformLog::Write(kLogSource, "the synth has stopped rendering; messages are "
                                           "refused until it catches up");
        }
        return MIDIERR_NOTREADY;
    }
    return MMSYSERR_NOERROR;
}

bool BuiltinSynth::WaitUntilLoaded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FImpl->mutex);
    FImpl->loadedChanged.wait_for(lock, timeout,
                                  [this] { return FImpl->status != LoadStatus::Loading; });
    return FImpl->status == LoadStatus::Loaded;
}

MMRESULT BuiltinSynth::LoadState() const {
    const std::lock_guard lock(FImpl->mutex);
    switch (FImpl->status) {
    case LoadStatus::Loaded:
        return MMSYSERR_NOERROR;
    case LoadStatus::Failed:
        return FImpl->failure;
    default:
        return MIDIERR_NOTREADY;
    }
}

bool BuiltinSynth::Render(float* left, float* right, int frames) {
    if (FImpl->config.output != Output::Offline) {
        return false;
    }
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    for (int done = 0; done < frames; done += PeriodFrames) {
        const int length = std::min(PeriodFrames, frames - done);
        if (FImpl->RenderPeriod(length, left + done, right + done) != FLUID_OK) {
            PlatformLog::Write(kLogSource, "rendering failed");
            return false;
        }
    }
    return true;
}

int BuiltinSynth::SoundingVoices() const {
    fluid_synth_t* synth = FImpl->synth.load(std::memory_order_acquire);
    if (FImpl->config.output != Output::Offline || synth == nullptr) {
        return -1;
    }
    return FImpl->fl->fluid_synth_get_active_voice_count(synth);
}

double BuiltinSynth::SampleRate() const {
    const std::lock_guard lock(FImpl->mutex);
    return FImpl->sampleRate;
}

std::string BuiltinSynth::AudioDriver() const {
    const std::lock_guard lock(FImpl->mutex);
    return FImpl->driverName;
}

std::string BuiltinSynth::SoundFont() const {
    return FImpl->soundFont;
}

std::size_t BuiltinSynth::WaitingMessages() const {
    const std::lock_guard lock(FImpl->mutex);
    return FImpl->queue.Size();
}
