// The MIDI output service: the operating system's MIDI output as the MIDI unit sees it.
// Plain C++: implementations may use any library, but this header includes none.
#pragma once

#include <cstdint>
#include <string>

namespace aerolyre {

/// Result of a service call: 0 is success, anything else a failure code.
using MMRESULT = std::uint32_t;

/// Opaque, pointer-sized handle of an open output device; 0 is no device.
using HMIDIOUT = std::uintptr_t;

/// Device id that stands for the default device (the built-in synth).
inline constexpr std::uint32_t MIDI_MAPPER = 0xFFFFFFFFu;

/// Result codes. Texts are given by MidiOutResultText.
enum : MMRESULT {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_ALLOCATED = 4,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_BADERRNUM = 9,
    MMSYSERR_INVALPARAM = 11,
    MIDIERR_UNPREPARED = 64,
    MIDIERR_STILLPLAYING = 65,
    MIDIERR_NOTREADY = 67,
    MIDIERR_NODEVICE = 68,
    MIDIERR_NOSOUNDFONT = 200,
    MIDIERR_NOAUDIO = 201,
    /// LongMsg sent some of the buffer's messages, then one failed: the rest was not sent.
    MIDIERR_PARTIAL = 202,
    /// A state, not a failure: the device refused messages lately while it was busy (it
    /// sounds; what ends notes went out once it took messages again).
    MIDIERR_REFUSED = 203,
};

/// Our text for a result code, or nullptr when the code has none.
const char* MidiOutResultText(MMRESULT code);

/// Capabilities of one output device.
struct MIDIOUTCAPS {
    std::string szPname; ///< product name, UTF-8, at most 31 characters
};

/// Header flags.
enum : std::uint32_t { MHDR_DONE = 1, MHDR_PREPARED = 2, MHDR_INQUEUE = 4 };

/// Header of one long (system-exclusive) message. The caller owns it and its buffer
/// until the service has finished with them.
struct MIDIHDR {
    const std::uint8_t* lpData = nullptr; ///< the bytes to send
    std::uint32_t dwBufferLength = 0;     ///< how many
    std::uint32_t dwFlags = 0;            ///< MHDR_* flags kept by the service
};

/// The service. All calls come from the GUI thread. Failures are result codes, never exceptions.
class MidiOutService {
public:
    virtual ~MidiOutService() = default;

    /// Number of output devices; their ids run from 0 to that number less 1.
    virtual std::uint32_t GetNumDevs() = 0;
    /// Fills caps for device id; MMSYSERR_BADDEVICEID for an id that names no device.
    virtual MMRESULT GetDevCaps(std::uint32_t id, MIDIOUTCAPS& caps) = 0;
    /// Opens device id (or MIDI_MAPPER) into handle; on failure handle stays 0.
    /// callbackWindow: window that receives the done notice of long messages, 0 for none.
    virtual MMRESULT Open(HMIDIOUT& handle, std::uint32_t id, std::uintptr_t callbackWindow) = 0;
    /// Releases the device.
    virtual MMRESULT Close(HMIDIOUT handle) = 0;
    /// Turns off every sounding note on every channel of the device.
    virtual MMRESULT Reset(HMIDIOUT handle) = 0;
    /// Sends one packed short message: status bits 0-7, data 1 bits 8-15, data 2 bits 16-23.
    virtual MMRESULT ShortMsg(HMIDIOUT handle, std::uint32_t msg) = 0;
    /// Prepares a header for LongMsg.
    virtual MMRESULT PrepareHeader(HMIDIOUT handle, MIDIHDR& header) = 0;
    /// Sends a prepared header's bytes; the done notice goes to the callback window once the
    /// service has finished with the buffer. On failure no notice comes: MIDIERR_PARTIAL when
    /// some of the buffer's messages went out before one failed, else nothing was sent.
    virtual MMRESULT LongMsg(HMIDIOUT handle, MIDIHDR& header) = 0;
    /// Releases a prepared header; MIDIERR_STILLPLAYING while it is in flight.
    virtual MMRESULT UnprepareHeader(HMIDIOUT handle, MIDIHDR& header) = 0;
    // The queries have no default: a service that passes calls on to another must pass them
    // on too, or the window above it hears a made-up answer.
    /// Whether the open device can sound: MMSYSERR_NOERROR when it can (or cannot tell),
    /// MIDIERR_NOTREADY while it is still getting ready, MIDIERR_REFUSED while it has lately
    /// refused messages (a notice to show as it stands in reason: "PORT did not take 12
    /// messages"), else why not, with a short text in reason ("the built-in synth found no
    /// audio output"). MMSYSERR_INVALHANDLE for a handle that is not open. Cheap: the window
    /// asks a few times a second.
    virtual MMRESULT GetDeviceState(HMIDIOUT handle, std::string& reason) = 0;
    /// How many times a peer has connected to the open device since it opened: a JACK port
    /// connected to Aerolyre's own port, or a subscription to its ALSA port. Always 0 for a
    /// device that Aerolyre connects to itself. MMSYSERR_INVALHANDLE (count untouched) for a
    /// handle that is not open. Cheap: the window asks a few times a second and at each press.
    virtual MMRESULT GetPeerConnections(HMIDIOUT handle, std::uint32_t& count) = 0;
    /// Text of a result code; MMSYSERR_BADERRNUM (text untouched) when the code has none.
    virtual MMRESULT GetErrorText(MMRESULT code, std::string& text);
};

} // namespace aerolyre
