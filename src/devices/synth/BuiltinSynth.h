// The built-in General MIDI synth behind the default device: FluidSynth with a GM SoundFont,
// playing through the first audio output that opens (PulseAudio, ALSA, or JACK when a JACK
// server already runs), or rendering only on request (offline).
//
// Opening is quick: FluidSynth, the audio output and the SoundFont open in the background,
// and messages sent meanwhile wait in order and take effect once all is ready. The audio thread
// takes waiting messages in small batches before each period it renders, so FluidSynth's own event
// queue never overflows and no note-off is lost, however many bend and controller updates arrive
// while rendering stalls.
//
// Each message is stamped with the time it is sent and takes effect one period later, within a
// sub-block of 64 frames (SynthTimeline): the period is rendered in sub-blocks and each message
// is given to FluidSynth before the sub-block that holds its time, in the order sent. The delay
// stays one period; a gesture's rhythm keeps to a sub-block instead of a period. Periods count
// from their start on the device's grid (SynthPeriodClock), so a callback that runs late does
// not move the messages it plays.
//
// Like an MPE synth, it reads MPE's configuration message (SynthMpeZone): while a lower zone
// stands, each member channel plays the voice it is sent, channel 10 too, which General MIDI
// (and FluidSynth) keeps for drums; once the zone is closed, or no longer holds channel 10,
// channel 10 plays drums again, as it does after a reset.
#pragma once

#include "devices/MidiOutDevice.h"
#include "devices/synth/SynthEventQueue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace aerolyre {

class BuiltinSynth final : public MidiOutDevice {
public:
    enum class Output {
        AudioDevice, ///< plays through the system's audio output
        Offline,     ///< renders only when Render is called
    };

    struct Config {
        Output output = Output::AudioDevice;
        std::string soundFont;       ///< empty: the best one at the standard places
        double sampleRate = 48000.0; ///< offline, PulseAudio and ALSA; JACK uses the server's
        std::size_t queueCapacity = SynthEventQueue::DefaultCapacity;
        /// The sample rate of a running JACK server, 0 when none runs; without it (empty)
        /// the synth never plays through JACK.
        std::function<std::uint32_t()> audioServerSampleRate;
        /// Nanoseconds of a monotonic clock that stamps each message as it is sent; each
        /// period plays the messages stamped in the period's length of time before its start:
        /// the clock's reading as its rendering starts, put back onto the steady grid of the
        /// device's periods (SynthPeriodClock). Empty: std::chrono::steady_clock for an audio
        /// output; offline, no stamps, and every message takes effect at the start of the
        /// next period rendered.
        std::function<std::int64_t()> clock;
    };

    /// Messages the audio thread takes before each period it renders.
    static constexpr std::size_t MessagesPerPeriod = 32;
    /// Frames per audio period and periods in the output buffer: 3 x 128 frames is 8 ms at
    /// 48 kHz.
    static constexpr int PeriodFrames = 128;
    static constexpr int Periods = 3;

    /// Opens the synth into synth. MIDIERR_NOSOUNDFONT when no SoundFont file is found,
    /// MMSYSERR_NOMEM when no thread can start. Returns without waiting for the rest, whose
    /// failure LoadState and every Send report afterwards (see LoadState); the reason also
    /// goes to the platform log.
    static MMRESULT Open(const Config& config, std::unique_ptr<BuiltinSynth>& synth);

    /// False when FluidSynth does not take file as a SoundFont (it reads the file's header);
    /// true for one it takes, and when FluidSynth cannot be loaded to tell (the synth then
    /// says why it cannot sound).
    static bool TakesSoundFont(const std::string& file);
    /// Empty when the synth can take file as its SoundFont (it can be read, and
    /// TakesSoundFont), else why not, as a sentence without its final stop that names the file.
    static std::string SoundFontProblem(const std::string& file);

    ~BuiltinSynth() override;
    BuiltinSynth(const BuiltinSynth&) = delete;
    BuiltinSynth& operator=(const BuiltinSynth&) = delete;

    /// Queues one message. The failure code of LoadState once opening has failed,
    /// MIDIERR_NOTREADY when the queue is full (rendering has stalled for long).
    MMRESULT Send(std::span<const std::uint8_t> message) override;
    /// Nothing connects to the synth.
    std::uint32_t PeerConnections() override { return 0; }

    /// Waits until the synth is ready to sound or has failed; true when ready.
    bool WaitUntilLoaded(std::chrono::milliseconds timeout);
    /// MMSYSERR_NOERROR once ready, MIDIERR_NOTREADY while opening, else why it failed:
    /// MMSYSERR_NODRIVER (FluidSynth cannot be loaded), MIDIERR_NOAUDIO (no audio output
    /// opens), MIDIERR_NOSOUNDFONT (the SoundFont does not load), MMSYSERR_NOMEM or
    /// MMSYSERR_ERROR (FluidSynth cannot be set up).
    MMRESULT LoadState() const;

    /// Offline only: renders frames of stereo audio into left and right, taking waiting
    /// messages at every period (PeriodFrames) just as the audio thread does. Before the SoundFont
    /// has loaded it renders silence and leaves the messages waiting. False when the synth plays
    /// through an audio device (nothing written) or FluidSynth fails to render.
    bool Render(float* left, float* right, int frames);

    /// Offline only: the synth's voices that still sound (releasing ones included); -1 when
    /// the synth plays through an audio device or has not loaded.
    int SoundingVoices() const;

    /// The output's sample rate; with JACK the server's, known once the output is open.
    double SampleRate() const;
    /// The audio driver in use ("pulseaudio", "alsa", "jack"); empty offline and until the
    /// output is open.
    std::string AudioDriver() const;
    std::string SoundFont() const;
    /// Messages waiting for the audio thread.
    std::size_t WaitingMessages() const;

    struct Impl;

private:
    explicit BuiltinSynth(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> FImpl;
};

} // namespace aerolyre
