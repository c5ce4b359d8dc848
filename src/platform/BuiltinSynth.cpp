#include "platform/BuiltinSynth.h"

#include "platform/AlsaMidiPorts.h"
#include "platform/JackMidiPorts.h"
#include "platform/PlatformLog.h"
#include "platform/SoundFontLocator.h"

#include <fluidsynth.h>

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

void LogFluidMessage(int /*level*/, const char* message, void* /*data*/) {
    PlatformLog::Write(kLogSource, message != nullptr ? message : "(no text)");
}

bool SetInt(fluid_settings_t* settings, const char* name, int value) {
    if (fluid_settings_setint(settings, name, value) != FLUID_OK) {
        PlatformLog::Write(kLogSource, std::string("cannot set ") + name);
        return false;
    }
    return true;
}

bool SetNum(fluid_settings_t* settings, const char* name, double value) {
    if (fluid_settings_setnum(settings, name, value) != FLUID_OK) {
        PlatformLog::Write(kLogSource, std::string("cannot set ") + name);
        return false;
    }
    return true;
}

bool SetStr(fluid_settings_t* settings, const char* name, const char* value) {
    if (fluid_settings_setstr(settings, name, value) != FLUID_OK) {
        PlatformLog::Write(kLogSource, std::string("cannot set ") + name + " to " + value);
        return false;
    }
    return true;
}

// FluidSynth's default pitch-wheel modulator has 12700 cents, which bends by 127/128 of the
// sensitivity; 12800 makes a full bend exactly the sensitivity set through RPN 0/0.
bool CorrectPitchWheelModulator(fluid_synth_t* synth) {
    fluid_mod_t* mod = new_fluid_mod();
    if (mod == nullptr) {
        return false;
    }
    fluid_mod_set_source1(mod, FLUID_MOD_PITCHWHEEL,
                          FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_BIPOLAR | FLUID_MOD_POSITIVE);
    fluid_mod_set_source2(mod, FLUID_MOD_PITCHWHEELSENS,
                          FLUID_MOD_GC | FLUID_MOD_LINEAR | FLUID_MOD_UNIPOLAR |
                              FLUID_MOD_POSITIVE);
    fluid_mod_set_dest(mod, GEN_FINETUNE);
    fluid_mod_set_amount(mod, 12800.0);
    const int result = fluid_synth_add_default_mod(synth, mod, FLUID_SYNTH_OVERWRITE);
    delete_fluid_mod(mod);
    return result == FLUID_OK;
}

void Apply(fluid_synth_t* synth, const SynthEventQueue::Event& event) {
    // FluidSynth logs what it refuses (a missing preset, say); a note-off for a note that is
    // not sounding fails quietly and is no error here.
    if (event.length == 0) {
        const std::vector<std::uint8_t>& sysex = event.sysex;
        std::size_t end = sysex.size();
        if (end > 1 && sysex[end - 1] == 0xF7) {
            --end;
        }
        if (end > 1) {
            (void)fluid_synth_sysex(synth, reinterpret_cast<const char*>(sysex.data() + 1),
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
        (void)fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0) {
            (void)fluid_synth_noteoff(synth, channel, data1);
        } else {
            (void)fluid_synth_noteon(synth, channel, data1, data2);
        }
        break;
    case 0xA0:
        (void)fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        (void)fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        (void)fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        (void)fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        (void)fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        if (status == 0xFF) {
            (void)fluid_synth_system_reset(synth);
        }
        break;
    }
}

} // namespace

struct BuiltinSynth::Impl {
    Config config;
    std::string soundFont;
    double sampleRate = 48000.0;
    std::string driverName;

    fluid_settings_t* settings = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    std::atomic<fluid_synth_t*> synth{nullptr};

    mutable std::mutex mutex; // guards queue, status
    std::condition_variable loadedChanged;
    SynthEventQueue queue;
    LoadStatus status = LoadStatus::Loading;
    bool reportedFull = false;

    std::thread loader;
    // Used by the rendering thread only.
    std::vector<SynthEventQueue::Event> batch;

    explicit Impl(const Config& c) : config(c), queue(c.queueCapacity) {
        batch.reserve(MessagesPerPeriod);
    }

    ~Impl() {
        // The audio thread stops first, then the loader finishes; only then go the synth
        // and its settings.
        if (driver != nullptr) {
            delete_fluid_audio_driver(driver);
        }
        if (loader.joinable()) {
            loader.join();
        }
        if (fluid_synth_t* s = synth.exchange(nullptr)) {
            delete_fluid_synth(s);
        }
        if (settings != nullptr) {
            delete_fluid_settings(settings);
        }
    }

    bool ConfigureSettings() {
        bool ok = SetNum(settings, "synth.sample-rate", sampleRate);
        ok = SetInt(settings, "synth.device-id", kDeviceId) && ok;
        // Pinning a 140 MB SoundFont in RAM fails under the usual memlock limit.
        ok = SetInt(settings, "synth.lock-memory", 0) && ok;
        // Only the samples of the voices in use are held: FluidR3_GM's 140 MB of samples
        // would otherwise all stay resident. A voice's samples load when a channel first
        // selects it (tens of ms, on the rendering thread, right after the all-notes-off of
        // the settings sequence).
        ok = SetInt(settings, "synth.dynamic-sample-loading", 1) && ok;
        // Only the rendering thread touches the synth once it is loaded.
        ok = SetInt(settings, "synth.threadsafe-api", 0) && ok;
        ok = SetInt(settings, "audio.period-size", PeriodFrames) && ok;
        ok = SetInt(settings, "audio.periods", Periods) && ok;
        ok = SetStr(settings, "audio.jack.id", "Aerolyre Synth") && ok;
        ok = SetInt(settings, "audio.jack.autoconnect", 1) && ok;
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
            Apply(s, event);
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
        return fluid_synth_process(s, frames, 4, fx, 2, outs);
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
            sampleRate = rate;
            if (!SetNum(settings, "synth.sample-rate", sampleRate)) {
                return false;
            }
        }
        if (!SetStr(settings, "audio.driver", name)) {
            return false;
        }
        driver = new_fluid_audio_driver2(settings, &Impl::AudioCallback, this);
        return driver != nullptr;
    }

    void Load() {
        std::string reason;
        fluid_synth_t* s = nullptr;
        {
            const PlatformLog::Capture capture;
            s = new_fluid_synth(settings);
            if (s == nullptr) {
                reason = "cannot create the synthesizer";
            } else if (fluid_synth_sfload(s, soundFont.c_str(), 1) == FLUID_FAILED) {
                reason = "cannot load the SoundFont " + soundFont;
                if (const std::string why = capture.First(kLogSource); !why.empty()) {
                    reason += " (" + why + ")";
                }
                delete_fluid_synth(s);
                s = nullptr;
            }
            if (s != nullptr) {
                capture.Replay(); // warnings about a SoundFont that loaded
            }
        }
        if (s != nullptr && !CorrectPitchWheelModulator(s)) {
            PlatformLog::Write(kLogSource, "cannot correct the pitch-wheel modulator; "
                                           "bends fall short by 1/128 of the range");
        }
        if (!reason.empty()) {
            PlatformLog::Write(kLogSource, reason);
        }
        synth.store(s, std::memory_order_release);
        {
            const std::lock_guard lock(mutex);
            status = s != nullptr ? LoadStatus::Loaded : LoadStatus::Failed;
        }
        loadedChanged.notify_all();
    }
};

void BuiltinSynth::RouteLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
            fluid_set_log_function(level, &LogFluidMessage, nullptr);
        }
        for (const int level : {FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
    });
}

MMRESULT BuiltinSynth::Open(const Config& config, std::unique_ptr<BuiltinSynth>& synth) {
    RouteLibraryMessages();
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
    impl->settings = new_fluid_settings();
    if (impl->settings == nullptr) {
        PlatformLog::Write(kLogSource, "cannot create the settings");
        return MMSYSERR_NOMEM;
    }
    if (!impl->ConfigureSettings()) {
        return MMSYSERR_ERROR;
    }
    if (config.output == Output::AudioDevice && !impl->OpenAudio()) {
        return MIDIERR_NOAUDIO;
    }
    Impl* raw = impl.get();
    try {
        impl->loader = std::thread([raw] { raw->Load(); });
    } catch (const std::system_error& e) {
        PlatformLog::Write(kLogSource,
                           std::string("cannot start loading the SoundFont: ") + e.what());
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
        return MIDIERR_NOSOUNDFONT;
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
        return MIDIERR_NOSOUNDFONT;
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
    return fluid_synth_get_active_voice_count(synth);
}

double BuiltinSynth::SampleRate() const {
    return FImpl->sampleRate;
}

std::string BuiltinSynth::AudioDriver() const {
    return FImpl->driverName;
}

std::string BuiltinSynth::SoundFont() const {
    return FImpl->soundFont;
}

std::size_t BuiltinSynth::WaitingMessages() const {
    const std::lock_guard lock(FImpl->mutex);
    return FImpl->queue.Size();
}
