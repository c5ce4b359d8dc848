/*
 * Sends MIDI to up to six ports through a service object and keeps tables of what was last sent.
 * The port number indexes a handle array in which 0 means closed, and most senders take the port
 * from CurPORT. Short messages funnel into OutShortMsgPORT, which records, then mutes, logs and
 * sends. Exclusive messages funnel into OutLongMsgPORT, which blocks until MMDoneReceived sets a
 * flag or the timeout passes. That wait needs CallBackWindowHandle to be set before the port is
 * opened.
 */
#include "midi/MidiOut.h"

#include "midi/MidiVocabulary.h"
#include "midi/Utf8.h"

#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace aerolyre {

namespace {

constexpr const char* NoErrorText = "Specified error number is out of range";
// Thrown while CallBackWindowHandle is 0: it says that sending an exclusive message needs that
// handle set and a callback function defined.
constexpr const char* NoCallbackText =
    "エクスクルーシブを送信するときは、\r\n"
    "CallBackWindowHandleを設定してコールバック関数を定義する必要があります。";

// Guards each index into the per-port arrays, which do no bounds check of their own.
void CheckPort(int port) {
    if (port < 0 || port >= TMidiOut::PortCount) {
        throw std::out_of_range("Range check error: port number " + std::to_string(port) +
                                " is outside 0-5");
    }
}

// Takes a wider type so that the value is still whole when checked; a plain cast would turn 256
// into 0. The limit is a full byte, 0-255, not MIDI's 0-127.
std::uint8_t ToByte(long long value, const char* what) {
    if (value < 0 || value > 255) {
        throw std::out_of_range(std::string("Range check error: ") + what + " " +
                                std::to_string(value) + " does not fit in a byte");
    }
    return static_cast<std::uint8_t>(value);
}

// Signed overflow is undefined in C++, so the builtin detects it and the sum is used only when it
// is valid.
int AddChecked(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        throw std::overflow_error("Integer overflow: " + std::to_string(a) + " + " +
                                  std::to_string(b));
    }
    return sum;
}

// The channel is added to the message kind: B0h and channel 3 give B3h.
std::uint8_t StatusByte(int base, int ch) {
    return ToByte(AddChecked(base, ch), "status byte");
}

// At most maxChars UTF-8 characters of text, cut at its first NUL.
std::string CutName(const std::string& text, std::size_t maxChars) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return CutToChars(text.substr(0, text.find('\0')), maxChars);
}

} // namespace

// For example 90h, 3Ch, 64h packs to 00643C90h.
std::uint32_t PackShortMsg(const TMidiShortMsg& msg) {
    return static_cast<std::uint32_t>(msg.Status) | (static_cast<std::uint32_t>(msg.Data1) << 8) |
           (static_cast<std::uint32_t>(msg.Data2) << 16);
}

// The service is held by reference and must outlive this object, whose destructor still calls it.
TMidiOut::TMidiOut(MidiOutService& service, std::function<void()> processMessages)
    : FService(service), FProcessMessages(std::move(processMessages)) {}

TMidiOut::~TMidiOut() {
    for (int port = 0; port < PortCount; ++port) {
        ClosePort(port);
    }
}

int TMidiOut::DeviceCount() {
    return static_cast<int>(FService.GetNumDevs());
}

std::string TMidiOut::GetDeviceName(int ID) {
    if (ID < 0) {
        return "MIDI Default";
    }
    MIDIOUTCAPS caps;
    if (FService.GetDevCaps(static_cast<std::uint32_t>(ID), caps) != MMSYSERR_NOERROR) {
        return {};
    }
    return CutName(caps.szPname, 32);
}

std::string TMidiOut::GetDviceList() {
    std::string list;
    const int count = DeviceCount();
    // Starting at -1 puts "MIDI Default" first, so the line at index n, counted from 0, belongs to
    // ID n - 1.
    for (int id = -1; id < count; ++id) {
        list += GetDeviceName(id) + "\r\n";
    }
    return list;
}

bool TMidiOut::OpenPort(int DeviceID, int PortNo) {
    const std::uint32_t device = DeviceID < 0 ? MIDI_MAPPER : static_cast<std::uint32_t>(DeviceID);
    CheckPort(PortNo);
    // An open port keeps its device and DeviceID is ignored; to change devices, call ClosePort
    // first.
    if (hMIDIOUT2[PortNo] != 0) {
        return true;
    }
    const MMRESULT result = FService.Open(hMIDIOUT2[PortNo], device, CallBackWindowHandle);
    if (result != MMSYSERR_NOERROR) {
        // 0 is the mark for a closed port that the other methods test, so it is restored whatever
        // Open left in the slot.
        hMIDIOUT2[PortNo] = 0;
        ErrMsg = GetErrorText(result);
    } else {
        // CallBackWindowHandle is public and may change later, so the value used for this opening
        // is kept for the check in OutLongMsgPORT.
        FPortCallback[PortNo] = CallBackWindowHandle;
    }
    FIsOutDevOpen = result == MMSYSERR_NOERROR;
    return FIsOutDevOpen;
}

bool TMidiOut::Open(int DeviceID) {
    return OpenPort(DeviceID, CurPORT);
}

bool TMidiOut::ClosePort(int PortNo) {
    CheckPort(PortNo);
    const HMIDIOUT handle = hMIDIOUT2[PortNo];
    if (handle == 0) {
        return true;
    }
    // Both results are of no use here: the port counts as closed whatever the device says.
    (void)FService.Reset(handle);
    (void)FService.Close(handle);
    // With the handle at 0 a second close returns early, so the destructor may run after CloseAll.
    hMIDIOUT2[PortNo] = 0;
    FPortCallback[PortNo] = 0;
    FIsOutDevOpen = false;
    return true;
}

bool TMidiOut::Close() {
    return ClosePort(CurPORT);
}

bool TMidiOut::CloseAll() {
    bool ok = true;
    for (int port = 0; port < PortCount; ++port) {
        if (hMIDIOUT2[port] != 0) {
            // ClosePort stands left of && so that it runs even when ok is already false; swapped,
            // one failure would leave the later ports open.
            ok = ClosePort(port) && ok;
        }
    }
    return ok;
}

std::int32_t TMidiOut::GetMidiOutHandle() {
    CheckPort(CurPORT);
    const auto handle = static_cast<std::intptr_t>(hMIDIOUT2[CurPORT]);
    if (handle < INT32_MIN || handle > INT32_MAX) {
        throw std::out_of_range("Range check error: the MIDI handle does not fit in 32 bits");
    }
    return static_cast<std::int32_t>(handle);
}

// The sign is carried into the wider type, so a value from GetMidiOutHandle, negative ones
// included, comes back as the same handle. The handle it replaces is not closed, and 0 marks the
// port as closed.
void TMidiOut::SetMidiOutHandle(std::int32_t hdl) {
    CheckPort(CurPORT);
    hMIDIOUT2[CurPORT] = static_cast<HMIDIOUT>(static_cast<std::intptr_t>(hdl));
    // Whoever opened this handle is unknown; take the current callback window as its own.
    FPortCallback[CurPORT] = hdl != 0 ? CallBackWindowHandle : 0;
}

// A closed port returns before anything is recorded. For an open one the tables are updated before
// the mute test, so they follow a muted channel too.
bool TMidiOut::OutShortMsgPORT(TMidiShortMsg msg, int portNo) {
    CheckPort(portNo);
    const HMIDIOUT handle = hMIDIOUT2[portNo];
    if (handle == 0) {
        return false;
    }
    const int ch = msg.Status & 0x0F;
    // Data1 indexes tables of 128 entries, so it is checked before each such write. Data2 is only
    // stored, never used as an index.
    const auto checkNumber = [&msg] {
        if (msg.Data1 > 127) {
            throw std::out_of_range("Range check error: note or controller number " +
                                    std::to_string(msg.Data1) + " is above 127");
        }
    };
    switch (msg.Status & 0xF0) {
    case midi::NoteOn:
        checkNumber();
        // A note-on with velocity 0 stores 0, the same state that a note-off leaves.
        NoteStatus[portNo][ch][msg.Data1] = msg.Data2;
        break;
    case midi::NoteOff:
        checkNumber();
        NoteStatus[portNo][ch][msg.Data1] = 0;
        break;
    case midi::ControlChange:
        checkNumber();
        CCStatus[portNo][ch][msg.Data1] = msg.Data2;
        break;
    case midi::PitchBend:
        // Data1 holds the low seven bits: 0 and 64 give 0 + 128 * 64 = 8192, the centre.
        PBStatus[portNo][ch] = msg.Data1 + 128 * msg.Data2;
        break;
    case midi::ProgramChange:
        PCStatus[portNo][ch] = msg.Data1;
        break;
    default:
        break;
    }
    if (ChannelMute[portNo][ch]) {
        return true;
    }
    if (UseLog) {
        char line[40];
        std::snprintf(line, sizeof line, "(Port%d)$%2X,%3d,%3d\r\n", portNo, msg.Status, msg.Data1,
                      msg.Data2);
        // The newest line goes to the front. Logging precedes the send, so a message that the
        // service refuses is listed, while a muted one is not.
        LogStr.insert(0, line);
    }
    msg.NoData = 0;
    return FService.ShortMsg(handle, PackShortMsg(msg)) == MMSYSERR_NOERROR;
}

bool TMidiOut::OutShortMsg(TMidiShortMsg msg) {
    return OutShortMsgPORT(msg, CurPORT);
}

bool TMidiOut::OutShortMsgE(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2) {
    return OutShortMsgPORT({status, dat1, dat2, 0}, CurPORT);
}

bool TMidiOut::OutShortMsgEPORT(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2,
                                int portNo) {
    return OutShortMsgPORT({status, dat1, dat2, 0}, portNo);
}

bool TMidiOut::OutShortMsgAllPort(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2) {
    const TMidiShortMsg msg{status, dat1, dat2, 0};
    // A refusal by the service is ignored and the loop goes on; an exception, such as for a note
    // number above 127, ends it. With no port open the result is true.
    try {
        for (int port = 0; port < PortCount; ++port) {
            if (hMIDIOUT2[port] != 0) {
                (void)OutShortMsgPORT(msg, port);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The bytes are converted before the port is looked at, so a value that fits no byte throws even
// when the port is closed. A closed port or a refusal is otherwise silent, as the result is
// dropped.
void TMidiOut::SendChannelMsg(int base, int ch, int dat1, int dat2, int port) {
    const TMidiShortMsg msg{StatusByte(base, ch), ToByte(dat1, "data byte"),
                            ToByte(dat2, "data byte"), 0};
    (void)OutShortMsgPORT(msg, port);
}

void TMidiOut::OutNoteOn(int ch, int no, int val) {
    SendChannelMsg(midi::NoteOn, ch, no, val, CurPORT);
}

void TMidiOut::OutNoteOff(int ch, int no, int val) {
    SendChannelMsg(midi::NoteOff, ch, no, val, CurPORT);
}

void TMidiOut::OutCtrlChg(int ch, int no, int value) {
    SendChannelMsg(midi::ControlChange, ch, no, value, CurPORT);
}

void TMidiOut::OutProgramChange(int ch, int no) {
    SendChannelMsg(midi::ProgramChange, ch, no, 0, CurPORT);
}

// Shifts the signed value to 0-16383 and splits it into two seven-bit halves. 0 becomes 8192, sent
// as 0 and 64; -1 becomes 8191, sent as 127 and 63; 8192 wraps to 0 and 0.
void TMidiOut::OutBend(int ch, int value) {
    const std::uint8_t status = StatusByte(midi::PitchBend, ch);
    const auto v = static_cast<std::uint32_t>(AddChecked(value, midi::BendCentre));
    const TMidiShortMsg msg{status, static_cast<std::uint8_t>(v & 0x7F),
                            static_cast<std::uint8_t>((v >> 7) & 0x7F), 0};
    (void)OutShortMsgPORT(msg, CurPORT);
}

// The first two messages select the parameter and the third sets its value, so the order matters.
// Each byte is converted just before its own send: a bad lsb throws after msb has gone out,
// whereas a bad status throws before anything is sent.
void TMidiOut::OutRPN(int ch, int msb, int lsb, int value) {
    const std::uint8_t status = StatusByte(midi::ControlChange, ch);
    (void)OutShortMsgPORT({status, midi::CcRpnMsb, ToByte(msb, "data byte"), 0}, CurPORT);
    (void)OutShortMsgPORT({status, midi::CcRpnLsb, ToByte(lsb, "data byte"), 0}, CurPORT);
    (void)OutShortMsgPORT({status, midi::CcDataEntryMsb, ToByte(value, "data byte"), 0}, CurPORT);
}

// Works as OutRPN does, with the other pair of selectors. Data entry is common to both, and the
// receiver applies it to the parameter selected last.
void TMidiOut::OutNRPN(int ch, int msb, int lsb, int value) {
    const std::uint8_t status = StatusByte(midi::ControlChange, ch);
    (void)OutShortMsgPORT({status, midi::CcNrpnMsb, ToByte(msb, "data byte"), 0}, CurPORT);
    (void)OutShortMsgPORT({status, midi::CcNrpnLsb, ToByte(lsb, "data byte"), 0}, CurPORT);
    (void)OutShortMsgPORT({status, midi::CcDataEntryMsb, ToByte(value, "data byte"), 0}, CurPORT);
}

void TMidiOut::OutAllNoteOff(int ch) {
    SendChannelMsg(midi::ControlChange, ch, midi::CcAllNotesOff, 0, CurPORT);
}

void TMidiOut::OutAllNoteOffPort(int ch, int port) {
    SendChannelMsg(midi::ControlChange, ch, midi::CcAllNotesOff, 0, port);
}

// Controllers are reset before the notes-off because a held sustain pedal would otherwise keep
// released notes sounding.
void TMidiOut::OutResetCtrlPort(int ch, int port) {
    const std::uint8_t status = StatusByte(midi::ControlChange, ch);
    (void)OutShortMsgPORT({status, midi::CcAllSoundOff, 0, 0}, port);
    (void)OutShortMsgPORT({status, midi::CcResetAllControllers, 0, 0}, port);
    (void)OutShortMsgPORT({status, midi::CcAllNotesOff, 0, 0}, port);
}

void TMidiOut::Panic() {
    for (int port = 0; port < PortCount; ++port) {
        if (hMIDIOUT2[port] != 0) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                OutAllNoteOffPort(ch, port);
            }
        }
    }
    // Comes last because the sends above write to CCStatus themselves. It also clears NoteStatus,
    // which an all-notes-off controller leaves untouched.
    ResetStatus();
}

// Changes the tables only and sends nothing. The zero fill must come before the nonzero defaults,
// or it would erase them.
void TMidiOut::ResetStatus() {
    for (int port = 0; port < PortCount; ++port) {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            NoteStatus[port][ch].fill(0);
            CCStatus[port][ch].fill(0);
            PBStatus[port][ch] = midi::BendCentre;
            PCStatus[port][ch] = 0;
            CCStatus[port][ch][midi::CcPan] = 64;
            CCStatus[port][ch][midi::CcExpression] = 127;
            CCStatus[port][ch][midi::CcVolume] = 100;
        }
    }
}

MMRESULT TMidiOut::OutputState(std::string& reason) {
    CheckPort(CurPORT);
    const HMIDIOUT handle = hMIDIOUT2[CurPORT];
    if (handle == 0) {
        reason = ErrMsg;
        return MMSYSERR_INVALHANDLE;
    }
    const MMRESULT state = FService.GetDeviceState(handle, reason);
    // A device that refused messages still plays: its notice is no error text.
    if (state != MMSYSERR_NOERROR && state != MIDIERR_NOTREADY && state != MIDIERR_REFUSED) {
        ErrMsg = reason;
    }
    return state;
}

std::uint32_t TMidiOut::PeerConnections() {
    CheckPort(CurPORT);
    const HMIDIOUT handle = hMIDIOUT2[CurPORT];
    std::uint32_t count = 0;
    // The handle is tested first, so the service is not asked about a closed port.
    if (handle == 0 || FService.GetPeerConnections(handle, count) != MMSYSERR_NOERROR) {
        return 0;
    }
    return count;
}

std::string TMidiOut::GetErrorText(MMRESULT code) {
    std::string text;
    // Just the low 16 bits are looked up: 10005h is read as 5.
    if (FService.GetErrorText(code & 0xFFFF, text) != MMSYSERR_NOERROR) {
        return NoErrorText;
    }
    return text;
}

// Checks the request, copies the data, prepares and sends the header, then handles events until
// the done notice arrives. The two guard objects below undo the busy mark and the preparation on
// every way out, exceptions included.
bool TMidiOut::OutLongMsgPORT(const std::uint8_t* data, std::int32_t size, int portNo) {
    CheckPort(portNo);
    const HMIDIOUT handle = hMIDIOUT2[portNo];
    if (handle == 0) {
        return false;
    }
    if (CallBackWindowHandle == 0) {
        throw EMidiOut(NoCallbackText);
    }
    // Without a callback window the done notice never comes: refuse rather than wait forever.
    if (FPortCallback[portNo] == 0) {
        throw EMidiOut("Port " + std::to_string(portNo) +
                       " was opened without a callback window, so it cannot report that an "
                       "exclusive message is done. Set CallBackWindowHandle before opening it.");
    }
    // Two waits would share the one done flag.
    if (FLongMsgBusy) {
        throw EMidiOut("Another exclusive message is still being sent; send one at a time.");
    }
    // Must come before the size is used for pointer arithmetic and cast to unsigned, where -1
    // would become a huge length.
    if (size < 0) {
        throw std::out_of_range("Range check error: message size " + std::to_string(size) +
                                " is negative");
    }
    // A null pointer with size 0 passes and makes an empty buffer.
    if (size > 0 && data == nullptr) {
        throw std::invalid_argument("An exclusive message of " + std::to_string(size) +
                                    " bytes has no data");
    }

    // A private copy, since event handlers run during the wait and may change or free the caller's
    // data. The header points into it, so it has to stay alive until the header is unprepared.
    const std::vector<std::uint8_t> buffer(data, data + size);
    MIDIHDR header;
    header.lpData = buffer.data();
    header.dwBufferLength = static_cast<std::uint32_t>(size);
    header.dwFlags = 0;
    // Cleared before sending, because the notice may arrive while LongMsg is still running;
    // clearing it afterwards would lose the notice and wait until the timeout.
    LongMsgDone = false;

    // Handlers run by FProcessMessages may call this method again; the mark makes that inner call
    // throw instead of resetting the outer call's LongMsgDone.
    struct BusyFlag {
        bool& flag;
        explicit BusyFlag(bool& f) : flag(f) { flag = true; }
        ~BusyFlag() { flag = false; }
    } busy(FLongMsgBusy);

    MMRESULT result = FService.PrepareHeader(handle, header);
    if (result != MMSYSERR_NOERROR) {
        throw std::runtime_error(GetErrorText(result));
    }
    // Created only after PrepareHeader succeeds, so a failed preparation is not undone. Being
    // declared last, it is destroyed first, while header and buffer still exist and the busy mark
    // is still set.
    struct Unprepare {
        MidiOutService& service;
        HMIDIOUT handle;
        MIDIHDR& header;
        // Its result changes nothing: the buffer is released after this either way.
        ~Unprepare() { (void)service.UnprepareHeader(handle, header); }
    } unprepare{FService, handle, header};

    result = FService.LongMsg(handle, header);
    if (result != MMSYSERR_NOERROR) {
        throw std::runtime_error(GetErrorText(result));
    }

    // Elapsed time is compared in the timeout's own unit: adding the longest timeout to a
    // time point would overflow.
    const auto start = std::chrono::steady_clock::now();
    while (!LongMsgDone) {
        // The window's owner reports the notice through MMDoneReceived, so pending events must be
        // handled here for it to get through.
        if (FProcessMessages) {
            FProcessMessages();
        }
        // Tested again so that a notice which came with these events is not followed by a timeout
        // error or a needless sleep.
        if (LongMsgDone) {
            break;
        }
        const auto waited = std::chrono::duration_cast<decltype(LongMsgTimeout)>(
            std::chrono::steady_clock::now() - start);
        // The test follows the event handling, so even a timeout of 0 handles events once before
        // giving up.
        if (waited >= LongMsgTimeout) {
            throw EMidiOut("The MIDI device did not finish sending the exclusive message within " +
                           std::to_string(LongMsgTimeout.count()) + " ms.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Port 0 is fixed, whatever CurPORT says; the reset messages below depend on this too.
bool TMidiOut::OutLongMsg(const std::uint8_t* data, std::int32_t size) {
    return OutLongMsgPORT(data, size, 0);
}

bool TMidiOut::OutSysExPORT(const std::uint8_t* pSysex, std::int32_t BufferSize, int portNo) {
    return OutLongMsgPORT(pSysex, BufferSize, portNo);
}

bool TMidiOut::OutSysEx(const std::uint8_t* pSysex, std::int32_t BufferSize) {
    return OutLongMsg(pSysex, BufferSize);
}

// The result is dropped: with port 0 closed nothing happens, while the exceptions of
// OutLongMsgPORT still reach the caller.
void TMidiOut::OutGMReset() {
    static constexpr std::uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    (void)OutSysEx(bytes, sizeof bytes);
}

void TMidiOut::OutGSReset(int DevNo) {
    // DevNo 0 gives device byte 10h and DevNo 5 gives 15h.
    const std::uint8_t bytes[] = {0xF0, 0x41, ToByte(AddChecked(0x10, DevNo), "device byte"),
                                  0x42, 0x12, 0x40,
                                  0x00, 0x7F, 0x00,
                                  0x41, 0xF7};
    (void)OutSysEx(bytes, sizeof bytes);
}

// Forms the device byte as OutGSReset does, so DevNo 2 gives 12h, and likewise does nothing when
// port 0 is closed.
void TMidiOut::OutXGReset(int DevNo) {
    const std::uint8_t bytes[] = {0xF0, 0x43, ToByte(AddChecked(0x10, DevNo), "device byte"),
                                  0x4C, 0x00, 0x00,
                                  0x7E, 0x00, 0xF7};
    (void)OutSysEx(bytes, sizeof bytes);
}

} // namespace aerolyre
