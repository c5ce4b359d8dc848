// The system's MIDI output service: MIDI_MAPPER is the built-in General MIDI synth, devices
// 0..n-1 are the system's MIDI output ports, backend by backend (ALSA sequencer ports, then
// the ports of a running JACK server; see PortBackends). Long messages go out at once; the done
// notice is then posted to the callback window given at open (see MidiCallbackWindow).
// Messages a device refuses while it is busy are counted per open device; those that matter
// are kept (see PendingMessages) and sent, before anything new, once it takes messages again.
#pragma once

#include "devices/MidiPortBackend.h"
#include "devices/PendingMessages.h"
#include "devices/SoundFontSetting.h"
#include "devices/synth/BuiltinSynth.h"
#include "midi/MidiOutService.h"
#include "midi/SoundingNotes.h"

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aerolyre {

class SystemMidiOutService : public MidiOutService, public SoundFontSetting {
public:
    struct Options {
        /// The built-in synth renders only on request (tests); see SynthOf.
        bool offlineSynth = false;
        /// The built-in synth's SoundFont; empty: the best one at the standard places.
        std::string soundFont;
        /// Starts listing the ports on a thread at once, so that the first GetNumDevs, which
        /// takes that list, need not wait for the sound servers (the program's start-up).
        bool listEarly = false;
        /// Makes the port backends, at construction; empty: the built-in ones (PortBackends).
        std::function<std::vector<std::unique_ptr<MidiPortBackend>>()> backends;
        /// The clock of the refusal notice (see GetDeviceState); empty: the steady clock.
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    /// How long the refusal notice stays once everything kept has gone out.
    static constexpr std::chrono::seconds RefusalNoticeTime{5};
    /// Longest wait at Close for a busy device to take what is kept: in all, and with the
    /// device taking nothing.
    static constexpr std::chrono::milliseconds CloseWait{2000};
    static constexpr std::chrono::milliseconds CloseStall{250};

    /// Sets up the backends' libraries; nothing is opened, and nothing is listed unless
    /// listEarly is set.
    SystemMidiOutService();
    explicit SystemMidiOutService(Options options);
    ~SystemMidiOutService() override;
    SystemMidiOutService(const SystemMidiOutService&) = delete;
    SystemMidiOutService& operator=(const SystemMidiOutService&) = delete;

    /// Lists the ports afresh (the first call after listEarly takes the early list); ids in
    /// GetDevCaps and Open refer to this list until the next call.
    std::uint32_t GetNumDevs() override;
    /// The port's name cut to 31 characters.
    MMRESULT GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) override;
    MMRESULT Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow) override;
    /// Sends what is kept first, waiting for a busy device while it takes it (CloseWait,
    /// CloseStall); what still cannot go is counted in the log, once.
    MMRESULT Close(HMIDIOUT handle) override;
    /// Sends what is kept, then note-offs for every sounding note, then all-notes-off and
    /// all-sound-off on every channel; those the device refuses are kept and go first once it
    /// takes messages. The first failure is returned (MIDIERR_NOTREADY for a refusal).
    MMRESULT Reset(HMIDIOUT handle) override;
    /// Sends the message's bytes: two for program change, channel pressure, F1 and F3, one for
    /// the other system messages, three for the rest. MMSYSERR_INVALPARAM for a message that
    /// is no complete MIDI message (no status byte, a data byte above 7Fh, F0 or F7).
    /// What is kept goes first; MIDIERR_NOTREADY when the device refused the message or it
    /// waits behind kept ones that the device still refuses (it is then kept or dropped as
    /// PendingMessages says, and counted).
    MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg) override;
    MMRESULT PrepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    /// Sends the buffer's messages (a system-exclusive message arrives whole), then posts the
    /// done notice. MMSYSERR_INVALPARAM for bytes that are no sequence of MIDI messages.
    /// What is kept goes first; while some of it cannot, nothing is sent (MIDIERR_NOTREADY).
    /// Messages refused here are counted but not kept: the caller hears of them.
    MMRESULT LongMsg(HMIDIOUT handle, MIDIHDR& header) override;
    MMRESULT UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) override;
    /// Sends what is kept first. The built-in synth: its loading's outcome. A port:
    /// MIDIERR_NODEVICE once a send has found it gone. Then, for either, MIDIERR_REFUSED
    /// with "PORT did not take N messages" (the port's name as GetDevCaps gives it, "The
    /// built-in synth" for the synth) from the first refusal until RefusalNoticeTime after
    /// everything kept has gone out, counting every refusal meanwhile; a new open starts
    /// without it.
    MMRESULT GetDeviceState(HMIDIOUT handle, std::string& reason) override;
    /// Sends what is kept first (the window asks this a few times a second even while a note
    /// is held). The device's own count: the virtual port counts its peers, the other devices
    /// none.
    MMRESULT GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) override;

    /// Resets every open device (as Reset does), then closes it, so that an output that
    /// queues (a JACK client) passes the reset on and leaves. For the program's end when the
    /// window's own close is skipped (an exit() from a library); it may run twice, and with
    /// nothing open it does nothing.
    void SilenceAll();

    /// The SoundFont that the built-in synth opens with from its next open on; empty: the
    /// best one at the standard places.
    void SetSoundFont(std::string file) override { FOptions.soundFont = std::move(file); }
    const std::string& SoundFont() const { return FOptions.soundFont; }

    /// The built-in synth open under handle, or nullptr.
    BuiltinSynth* SynthOf(HMIDIOUT handle);

    /// The last device: Aerolyre's own output port that others connect to, on every backend
    /// that has one (the ALSA sequencer port "Aerolyre:virtual out", the JACK port
    /// "Aerolyre:virtual_out" while a server runs). Nothing is connected to it here.
    static constexpr const char* VirtualPortName = "Virtual Port";

    /// Longest name in the device caps, in characters.
    static constexpr std::size_t MaxNameChars = 31;

private:
    struct Port {
        MidiPortBackend* backend; ///< nullptr for the virtual port
        std::string name;         ///< the backend's full name
    };
    struct OpenDevice {
        std::unique_ptr<MidiOutDevice> device;
        BuiltinSynth* synth = nullptr; ///< the device, when it is the built-in synth
        std::string name;              ///< the port's full name; empty for the synth
        std::uintptr_t callbackWindow = 0;
        SoundingNotes notes;
        bool gone = false; ///< a send found the port gone
        PendingMessages pending;
        /// From a refusal until the device took a message with nothing kept left; the log
        /// hears of each such burst once, at its end.
        bool refusing = false;
        /// Refusals the notice counts, and when the last burst ended.
        std::uint64_t noticeCount = 0;
        std::chrono::steady_clock::time_point quietSince{};
    };

    std::vector<Port> ListPorts() const;
    MMRESULT OpenDeviceInto(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow);
    void ListPortsOnce();
    std::uint32_t AudioServerSampleRate() const;
    /// The virtual port of every backend that has one, as one device.
    MMRESULT OpenVirtualPorts(std::unique_ptr<MidiOutDevice>& device);
    OpenDevice* Find(HMIDIOUT handle);
    /// Sends one message to the device and notes the notes it starts or ends.
    MMRESULT SendAndTrack(OpenDevice& device, std::span<const std::uint8_t> message);
    /// Sends what is kept, then the message, or keeps it (see ShortMsg).
    MMRESULT SendOrKeep(OpenDevice& device, std::span<const std::uint8_t> message);
    /// Sends what is kept, most urgent first, until the device refuses; true when nothing
    /// kept is left.
    bool SendKept(OpenDevice& device);
    /// count refusals: the burst and the notice count them.
    void CountRefusal(OpenDevice& device, std::uint64_t count = 1);
    /// Ends the burst once the device has taken everything kept: the log hears of it.
    void EndBurstIfDone(OpenDevice& device);
    void EndBurst(OpenDevice& device);
    /// The notice of GetDeviceState, or empty once it has run out.
    std::string RefusalNotice(OpenDevice& device);
    /// The device's name as the device list gives it.
    std::string DeviceLabel(const OpenDevice& device) const;
    std::chrono::steady_clock::time_point Now() const;

    Options FOptions;
    std::vector<std::unique_ptr<MidiPortBackend>> FBackends;
    std::future<std::vector<Port>> FEarlyPorts;
    std::vector<Port> FPorts;
    bool FListed = false;
    std::map<HMIDIOUT, OpenDevice> FDevices;
    HMIDIOUT FLastHandle = 0;
};

} // namespace aerolyre
