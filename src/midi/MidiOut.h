// TMidiOut: MIDI output on up to six ports, with status tables, muting, a log and
// system-exclusive output. Plain C++: no GUI library is used here.
#pragma once

#include "midi/MidiOutService.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace aerolyre {

/// One short MIDI message. NoData is not sent and is zeroed before sending.
struct TMidiShortMsg {
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint8_t NoData = 0;
};

/// Packs a message for the service: Status bits 0-7, Data1 8-15, Data2 16-23, zero above.
std::uint32_t PackShortMsg(const TMidiShortMsg& msg);

/// The MIDI output unit's own exception.
class EMidiOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// MIDI output class. Channels are 0-15, ports 0-5.
/// Errors: a port, status or data value out of its range throws std::out_of_range at the
/// point of the check (what went out before stays sent); integer overflow throws
/// std::overflow_error; service failures come back as false.
class TMidiOut {
public:
    static constexpr int PortCount = 6;
    static constexpr int ChannelCount = 16;

    template <typename T> using PerChannel = std::array<std::array<T, ChannelCount>, PortCount>;
    template <typename T>
    using PerNumber = std::array<std::array<std::array<T, 128>, ChannelCount>, PortCount>;

    /// processMessages handles the GUI thread's pending events while a long message waits
    /// for its done notice; it may be empty where nothing needs handling.
    explicit TMidiOut(MidiOutService& service, std::function<void()> processMessages = {});
    /// Closes every open port (reset, then close).
    virtual ~TMidiOut();
    TMidiOut(const TMidiOut&) = delete;
    TMidiOut& operator=(const TMidiOut&) = delete;

    // Devices
    /// Number of output devices.
    int DeviceCount();
    /// "MIDI Default" for a negative ID, else the device's name (at most 32 characters,
    /// cut at the first NUL); empty for an ID that names no device.
    std::string GetDeviceName(int ID);
    /// Names of IDs -1 .. DeviceCount()-1, each followed by CR LF.
    std::string GetDviceList();

    // Ports
    /// Opens DeviceID (negative: the default device) on PortNo 0-5. True at once when the
    /// port is already open. On failure ErrMsg holds the service's text.
    bool OpenPort(int DeviceID, int PortNo);
    bool Open(int DeviceID);
    /// Resets and closes PortNo 0-5; true, also when it was closed.
    bool ClosePort(int PortNo);
    bool Close();
    bool CloseAll();
    /// The current port's handle; std::out_of_range when it does not fit in 32 signed bits.
    std::int32_t GetMidiOutHandle();
    /// Stores hdl, widened with its sign, as the current port's handle. Opens nothing.
    void SetMidiOutHandle(std::int32_t hdl);
    bool IsOutDevOpen() const { return FIsOutDevOpen; }
    /// Whether the current port's device can sound (see MidiOutService::GetDeviceState),
    /// with the reason when it cannot, which then goes to ErrMsg as well. A closed port gives
    /// MMSYSERR_INVALHANDLE, and ErrMsg (why it did not open, if it failed) as the reason.
    MMRESULT OutputState(std::string& reason);
    /// How many times a peer has connected to the current port's device since it opened (see
    /// MidiOutService::GetPeerConnections); 0 for a closed port or when the service cannot
    /// tell.
    std::uint32_t PeerConnections();

    // Short messages
    /// Records msg in the status tables and sends it on portNo 0-5. False when the port is
    /// closed or the service refuses; true for a muted channel (recorded, not sent).
    bool OutShortMsgPORT(TMidiShortMsg msg, int portNo);
    bool OutShortMsg(TMidiShortMsg msg);
    bool OutShortMsgE(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2);
    bool OutShortMsgEPORT(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2, int portNo);
    /// Sends to every open port; false (and the later ports skipped) when a send throws.
    bool OutShortMsgAllPort(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2);

    // Channel messages, on the current port unless a port is given.
    void OutNoteOn(int ch, int no, int val);
    void OutNoteOff(int ch, int no, int val);
    void OutCtrlChg(int ch, int no, int value);
    void OutProgramChange(int ch, int no);
    /// value -8192..8191, 0 the centre; other values wrap modulo 16384.
    void OutBend(int ch, int value);
    void OutRPN(int ch, int msb, int lsb, int value);
    void OutNRPN(int ch, int msb, int lsb, int value);
    void OutAllNoteOff(int ch);
    void OutAllNoteOffPort(int ch, int port);
    void OutResetCtrlPort(int ch, int port);
    /// All notes off on every channel of every open port, then the status tables' defaults.
    void Panic();

    // Long messages
    /// Sends size bytes unchanged on portNo 0-5 and waits for the done notice. False for a
    /// closed port. Throws EMidiOut without a callback window, for a port opened without
    /// one, while another long message waits, or when the device does not finish in time;
    /// std::runtime_error with the service's text when the service refuses (for
    /// MIDIERR_PARTIAL the text says that only part of the buffer went out, and that part
    /// stays sent); std::out_of_range for a bad port or size.
    bool OutLongMsgPORT(const std::uint8_t* data, std::int32_t size, int portNo);
    /// On port 0.
    bool OutLongMsg(const std::uint8_t* data, std::int32_t size);
    bool OutSysExPORT(const std::uint8_t* pSysex, std::int32_t BufferSize, int portNo);
    /// On port 0.
    bool OutSysEx(const std::uint8_t* pSysex, std::int32_t BufferSize);
    /// Called by the callback window's owner when the done notice arrives.
    void MMDoneReceived() { LongMsgDone = true; }
    /// General MIDI System On, on port 0.
    void OutGMReset();
    /// Roland GS reset to device byte 10h + DevNo, on port 0. DevNo -16..239 (device byte
    /// 00h-FFh; 0..15 are the usual devices 10h-1Fh); outside that std::out_of_range, or
    /// std::overflow_error where 10h + DevNo overflows int, before anything is sent. A device
    /// byte above 7Fh is no MIDI data byte: the system service refuses the message
    /// (std::runtime_error).
    void OutGSReset(int DevNo);
    /// Yamaha XG System On to device byte 10h + DevNo, on port 0; DevNo and failures as for
    /// OutGSReset.
    void OutXGReset(int DevNo);

    /// Longest wait for a long message's done notice.
    std::chrono::milliseconds LongMsgTimeout{5000};

    int CurPORT = 0;
    std::string LogStr;
    std::string ErrMsg;
    bool UseLog = false;
    std::uintptr_t CallBackWindowHandle = 0;
    PerChannel<bool> ChannelMute{};
    PerNumber<std::uint8_t> NoteStatus{};
    PerNumber<std::uint8_t> CCStatus{};
    PerChannel<std::int32_t> PBStatus{};
    PerChannel<std::uint8_t> PCStatus{};

protected:
    bool FIsOutDevOpen = false;
    std::array<HMIDIOUT, PortCount> hMIDIOUT2{};
    bool LongMsgDone = false;

private:
    std::string GetErrorText(MMRESULT code);
    void ResetStatus();
    void SendChannelMsg(int base, int ch, int dat1, int dat2, int port);

    MidiOutService& FService;
    std::function<void()> FProcessMessages;
    /// Callback window each port was opened with; 0 for none.
    std::array<std::uintptr_t, PortCount> FPortCallback{};
    bool FLongMsgBusy = false;
};

} // namespace aerolyre
