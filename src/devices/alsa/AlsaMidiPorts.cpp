/*
 * Turns a sequencer port, or a port of the program's own, into a device that MIDI messages are
 * sent to, and routes libasound's error text to the platform log. Each open makes its own RtMidi
 * object and passes it to an AlsaOutput, which the caller receives only if opening succeeds. An
 * ordinary output looks its target up by name when it opens and, at intervals, again while
 * sending. A virtual output has no target to look for and instead counts the peers that subscribe
 * to it.
 */
#include "devices/alsa/AlsaMidiPorts.h"

#include "base/PlatformLog.h"
#include "devices/alsa/AlsaSubscribers.h"
#include "devices/alsa/RtMidiSequencer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace aerolyre {

namespace {

constexpr const char* LogSource = RtMidiLogSource;
constexpr const char* ClientName = AlsaClientName;
constexpr const char* PortName = "MIDI out";
constexpr const char* VirtualPortName = "virtual out";
// How often a send checks that the port still exists (ALSA drops the subscription of a
// vanished port silently).
constexpr std::chrono::milliseconds PortCheckInterval{250};

// Text beyond 511 characters is cut off by the buffer. A nonzero err adds its meaning: "cannot
// open" with err -2 becomes "cannot open: No such file or directory".
__attribute__((format(printf, 5, 6))) void
LogAlsaLibError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string message = text;
    if (err != 0) {
        message += std::string(": ") + snd_strerror(err);
    }
    (void)file;
    (void)line;
    (void)function;
    PlatformLog::Write("ALSA lib", message);
}

class AlsaOutput final : public MidiOutDevice {
public:
    AlsaOutput(std::unique_ptr<RtMidiOut> out, std::string port)
        : FOut(std::move(out)), FPort(std::move(port)) {
        FOut->setErrorCallback(&AlsaOutput::OnError, this);
    }

    ~AlsaOutput() override {
        try {
            FOut->closePort();
        } catch (const std::exception& error) {
            PlatformLog::Write(LogSource, error.what());
        }
    }

    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    MMRESULT Open() {
        // RtMidi opens ports by number, and the numbers can shift as ports come and go. So the
        // list is read afresh and the name's place in it is the number: the third name opens port
        // 2.
        const std::vector<std::string> names = SequencerPortNames(*FOut);
        const auto found = std::find(names.begin(), names.end(), FPort);
        if (found == names.end()) {
            PlatformLog::Write(LogSource, "the ALSA port " + FPort + " has gone");
            return MIDIERR_NODEVICE;
        }
        FFailed = false;
        try {
            FOut->openPort(static_cast<unsigned int>(found - names.begin()), PortName);
        } catch (const std::exception& error) {
            PlatformLog::Write(LogSource, error.what());
            return MIDIERR_NODEVICE;
        }
        // A failure can show as an exception, through OnError, or only as a port that is not open;
        // all three end in the same result.
        if (FFailed || !FOut->isPortOpen()) {
            return MIDIERR_NODEVICE;
        }
        FLastCheck = std::chrono::steady_clock::now();
        return MMSYSERR_NOERROR;
    }

    /// Aerolyre's own port, which others subscribe to.
    MMRESULT OpenVirtual() {
        FVirtual = true;
        FFailed = false;
        try {
            FOut->openVirtualPort(VirtualPortName);
        } catch (const std::exception& error) {
            PlatformLog::Write(LogSource, error.what());
            return MIDIERR_NODEVICE;
        }
        if (FFailed) {
            return MIDIERR_NODEVICE;
        }
        FSubscribers = std::make_unique<AlsaSubscribers>(ClientName, VirtualPortName);
        return MMSYSERR_NOERROR;
    }

    std::uint32_t PeerConnections() override {
        return FSubscribers ? FSubscribers->Connections() : 0;
    }

    MMRESULT Send(std::span<const std::uint8_t> message) override {
        // FGone is tested first and is not reset, so after a loss each send fails at once, even if
        // a port of that name returns: the device must be opened again.
        if (FGone || (!FVirtual && PortVanished())) {
            return MIDIERR_NODEVICE;
        }
        FFailed = false;
        try {
            FOut->sendMessage(message.data(), message.size());
        } catch (const std::exception& error) {
            PlatformLog::Write(LogSource, error.what());
            return MMSYSERR_ERROR;
        }
        return FFailed ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    }

private:
    // RtMidi calls this instead of throwing once the callback is set. The flag carries the failure
    // back to Open, OpenVirtual or Send, which clear it just before their RtMidi call.
    static void OnError(RtMidiError::Type /*type*/, const std::string& text, void* data) {
        auto* self = static_cast<AlsaOutput*>(data);
        self->FFailed = true;
        PlatformLog::Write(LogSource, text);
    }

    // Lists the ports at most once per interval, to spare most sends the cost. After a check at 0
    // ms, a send at 100 ms goes out unchecked and one at 250 ms reads the list again, so a loss
    // can go unnoticed for up to an interval.
    bool PortVanished() {
        const auto now = std::chrono::steady_clock::now();
        if (now - FLastCheck < PortCheckInterval) {
            return false;
        }
        FLastCheck = now;
        const std::vector<std::string> names = SequencerPortNames(*FOut);
        if (std::find(names.begin(), names.end(), FPort) == names.end()) {
            FGone = true;
            PlatformLog::Write(LogSource, "the ALSA port " + FPort + " has gone");
        }
        return FGone;
    }

    std::unique_ptr<RtMidiOut> FOut;
    std::string FPort;
    bool FFailed = false;
    bool FGone = false;
    bool FVirtual = false;
    std::chrono::steady_clock::time_point FLastCheck;
    std::unique_ptr<AlsaSubscribers> FSubscribers; ///< the virtual port's peers
};

} // namespace

void AlsaMidiPorts::PrepareLibrary() {
    static std::once_flag once;
    // libasound keeps one handler for the process, and both the input and the output backend come
    // through here; the flag lets only the first call install it.
    std::call_once(once, [] {
        if (snd_lib_error_set_handler(&LogAlsaLibError) != 0) {
            PlatformLog::Write("ALSA lib", "cannot route the library's messages");
        }
    });
}

std::vector<std::string> AlsaMidiPorts::List() {
    std::unique_ptr<RtMidiOut> out = OpenSequencerOut();
    if (!out) {
        return {};
    }
    return SequencerPortNames(*out);
}

MMRESULT AlsaMidiPorts::Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device) {
    std::unique_ptr<RtMidiOut> out = OpenSequencerOut();
    if (!out) {
        PlatformLog::Write(LogSource, "no ALSA sequencer");
        return MIDIERR_NODEVICE;
    }
    auto output = std::make_unique<AlsaOutput>(std::move(out), port);
    const MMRESULT result = output->Open();
    if (result == MMSYSERR_NOERROR) {
        device = std::move(output);
    }
    return result;
}

MMRESULT AlsaMidiPorts::OpenVirtual(std::unique_ptr<MidiOutDevice>& device) {
    std::unique_ptr<RtMidiOut> out = OpenSequencerOut();
    if (!out) {
        return MIDIERR_NODEVICE; // no sequencer: nothing to say, the JACK port may serve
    }
    // The empty name is not looked up, since a virtual output skips the port check.
    auto output = std::make_unique<AlsaOutput>(std::move(out), std::string());
    const MMRESULT result = output->OpenVirtual();
    if (result == MMSYSERR_NOERROR) {
        device = std::move(output);
    }
    return result;
}

} // namespace aerolyre
