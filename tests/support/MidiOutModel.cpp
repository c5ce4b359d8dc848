/*
 * Predicts what each MIDI output operation returns or raises, which state it leaves and which
 * calls it makes on the modelled service. Public operations give an Expect; inside, failures
 * travel as a thrown Raised that Run or a local catch turns into one. Channel messages pass
 * through SendShort, which keeps the status tables, the mute and the log, and long messages pass
 * through BeginLong. A long message has two halves: Begin sends it and marks the model busy, and
 * FinishLongMsg must follow to release the header and settle the result.
 */
#include "support/MidiOutModel.h"

#include <climits>

namespace aerolyre {

namespace {

constexpr int Ports = TMidiOut::PortCount;
constexpr int Channels = TMidiOut::ChannelCount;

// Pads with spaces and never cuts: "7" at width 3 becomes two spaces and 7, while a longer text
// stays as it is.
std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// Digits are inserted at the front, lowest first: 0x9A puts in A, then 9. The do-while makes zero
// give "0" instead of an empty text.
std::string UpperHex(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

// The line the log gets for one message: port, status in hex, both data bytes in decimal.
std::string LogLine(int port, const TMidiShortMsg& msg) {
    // Port 0 with the bytes 0x90, 60 and 100 gives "(Port0)$90, 60,100" and a line end.
    return "(Port" + std::to_string(port) + ")$" + PadLeft(UpperHex(msg.Status), 2) + "," +
           PadLeft(std::to_string(msg.Data1), 3) + "," + PadLeft(std::to_string(msg.Data2), 3) +
           "\r\n";
}

// The first maxChars characters (UTF-8 code points) of text, which ends at its first NUL.
std::string DeviceNameOf(const std::string& raw, std::size_t maxChars) {
    const std::string text(raw.c_str());
    std::size_t chars = 0;
    std::size_t end = 0;
    while (end < text.size() && chars < maxChars) {
        const auto lead = static_cast<unsigned char>(text[end]);
        // The lead byte decides how many bytes the character takes. A stray continuation byte,
        // 0x80 to 0xBF, counts as a character of one byte.
        std::size_t length = 1;
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        end += length;
        ++chars;
    }
    // A sequence cut short at the end of the text can push end past its size; substr then stops at
    // the text's end.
    return text.substr(0, end);
}

} // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Returned:
        return "returned";
    case Outcome::OutOfRange:
        return "std::out_of_range";
    case Outcome::Overflow:
        return "std::overflow_error";
    case Outcome::InvalidArgument:
        return "std::invalid_argument";
    case Outcome::EMidiOut:
        return "EMidiOut";
    case Outcome::RuntimeError:
        return "std::runtime_error";
    case Outcome::OtherException:
        return "another exception";
    }
    return "?";
}

MidiOutModel::MidiOutModel(RecordingServiceModel& service) : FService(service) {}

// Only the exception is turned into a result. State changed and messages sent before the throw
// stay, as they would after a real exception.
template <typename Body> Expect MidiOutModel::Run(Body body) {
    try {
        return body();
    } catch (const Raised& raised) {
        return Expect{raised.outcome, 0, raised.text};
    }
}

void MidiOutModel::CheckPort(long long port) {
    if (port < 0 || port >= Ports) {
        throw Raised{Outcome::OutOfRange, {}};
    }
}

// Refuses a value outside 0 to 255 instead of cutting it down, so 256 raises OutOfRange and does
// not become 0.
std::uint8_t MidiOutModel::Byte(long long value) {
    if (value < 0 || value > 255) {
        throw Raised{Outcome::OutOfRange, {}};
    }
    return static_cast<std::uint8_t>(value);
}

// The sum is formed in long long because overflow of an int is undefined. INT_MAX + 1 raises
// Overflow, whereas a sum that fits an int but not a byte is left for Byte to refuse.
int MidiOutModel::Add(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum < INT_MIN || sum > INT_MAX) {
        throw Raised{Outcome::Overflow, {}};
    }
    return static_cast<int>(sum);
}

// Only the low 16 bits of the code are looked up; a code without a text gets the fixed sentence.
std::string MidiOutModel::ErrorText(MMRESULT code) const {
    std::string text;
    if (!RecordingServiceModel::ErrorText(code & 0xFFFF, text)) {
        return "Specified error number is out of range";
    }
    return text;
}

void MidiOutModel::Create() {
    FIsOutDevOpen = false;
    hMIDIOUT2 = {};
    LongMsgDone = false;
    CurPORT = 0;
    LogStr.clear();
    ErrMsg.clear();
    UseLog = false;
    CallBackWindowHandle = 0;
    ChannelMute = {};
    NoteStatus = {};
    CCStatus = {};
    PBStatus = {};
    PCStatus = {};
    PortCallback = {};
    LongMsgBusy = false;
}

// Every port is visited, but ClosePortBody makes no service call for one whose handle is 0.
void MidiOutModel::Destroy() {
    for (int port = 0; port < Ports; ++port) {
        ClosePortBody(port);
    }
}

Expect MidiOutModel::DeviceCount() {
    return Expect{Outcome::Returned, FService.GetNumDevs(), {}};
}

// A negative ID gets the fixed name without asking the service, and a device the service cannot
// name gives an empty text, not an error.
Expect MidiOutModel::GetDeviceName(int ID) {
    if (ID < 0) {
        return Expect{Outcome::Returned, 0, "MIDI Default"};
    }
    std::string name;
    if (!FService.GetDevName(static_cast<std::uint32_t>(ID), name)) {
        return Expect{Outcome::Returned, 0, {}};
    }
    return Expect{Outcome::Returned, 0, DeviceNameOf(name, 32)};
}

Expect MidiOutModel::GetDviceList() {
    std::string list;
    const auto count = static_cast<int>(FService.GetNumDevs());
    // Starting at -1 puts the default entry first, so two devices give three lines and no devices
    // still give one.
    for (int id = -1; id < count; ++id) {
        list += GetDeviceName(id).text + "\r\n";
    }
    return Expect{Outcome::Returned, 0, list};
}

bool MidiOutModel::OpenPortBody(int DeviceID, int PortNo) {
    const std::uint32_t device = DeviceID < 0 ? MIDI_MAPPER : static_cast<std::uint32_t>(DeviceID);
    CheckPort(PortNo);
    // A port that is already open counts as success: the service is not called, the requested
    // device is ignored and FIsOutDevOpen keeps its value.
    if (hMIDIOUT2[PortNo] != 0) {
        return true;
    }
    const MMRESULT code = FService.Open(hMIDIOUT2[PortNo], device, CallBackWindowHandle);
    if (code != MMSYSERR_NOERROR) {
        ErrMsg = ErrorText(code);
    } else {
        // Records the window the port was opened with. BeginLong asks for it later, so setting
        // CallBackWindowHandle after the open does not make the port fit for long messages.
        PortCallback[PortNo] = CallBackWindowHandle;
    }
    // The flag tells how the latest attempt ended, not whether a port is open: a failed open of
    // port 1 clears it while port 0 stays open.
    FIsOutDevOpen = code == MMSYSERR_NOERROR;
    return FIsOutDevOpen;
}

Expect MidiOutModel::OpenPort(int DeviceID, int PortNo) {
    return Run([&] { return Expect{Outcome::Returned, OpenPortBody(DeviceID, PortNo), {}}; });
}

Expect MidiOutModel::Open(int DeviceID) {
    return OpenPort(DeviceID, CurPORT);
}

bool MidiOutModel::ClosePortBody(int PortNo) {
    CheckPort(PortNo);
    const HMIDIOUT handle = hMIDIOUT2[PortNo];
    if (handle == 0) {
        return true;
    }
    // Reset comes before Close, and the results of both are ignored: the port is forgotten and
    // true returned whatever the service answers.
    FService.Reset(handle);
    FService.Close(handle);
    hMIDIOUT2[PortNo] = 0;
    PortCallback[PortNo] = 0;
    // Cleared even if other ports are still open. Closing a port that was not open returns earlier
    // and leaves the flag alone.
    FIsOutDevOpen = false;
    return true;
}

Expect MidiOutModel::ClosePort(int PortNo) {
    return Run([&] { return Expect{Outcome::Returned, ClosePortBody(PortNo), {}}; });
}

Expect MidiOutModel::Close() {
    return ClosePort(CurPORT);
}

Expect MidiOutModel::CloseAll() {
    for (int port = 0; port < Ports; ++port) {
        if (hMIDIOUT2[port] != 0) {
            ClosePortBody(port);
        }
    }
    return Expect{Outcome::Returned, true, {}};
}

Expect MidiOutModel::GetMidiOutHandle() {
    return Run([&] {
        CheckPort(CurPORT);
        const auto handle = static_cast<std::intptr_t>(hMIDIOUT2[CurPORT]);
        // The result is limited to a signed 32-bit handle, so a wider one raises OutOfRange
        // instead of being cut.
        if (handle < INT32_MIN || handle > INT32_MAX) {
            throw Raised{Outcome::OutOfRange, {}};
        }
        return Expect{Outcome::Returned, handle, {}};
    });
}

// Swaps the handle without any service call, so the previous one is not closed. A handle other
// than 0 takes on the present callback window, and 0 clears the port's window too.
Expect MidiOutModel::SetMidiOutHandle(std::int32_t hdl) {
    return Run([&] {
        CheckPort(CurPORT);
        hMIDIOUT2[CurPORT] = static_cast<HMIDIOUT>(static_cast<std::intptr_t>(hdl));
        PortCallback[CurPORT] = hdl != 0 ? CallBackWindowHandle : 0;
        return Expect{};
    });
}

// The order of the steps is part of the prediction: port check, closed port, data range, status
// tables, mute, log, send. A closed port returns false before the data is checked or anything is
// recorded.
bool MidiOutModel::SendShort(TMidiShortMsg msg, long long portNo) {
    CheckPort(portNo);
    const auto port = static_cast<int>(portNo);
    const HMIDIOUT handle = hMIDIOUT2[port];
    if (handle == 0) {
        return false;
    }
    // The high four bits are the kind and the low four the channel: 0x93 is kind 9 on channel 3.
    const int kind = msg.Status >> 4;
    const int ch = msg.Status % 16;
    // These kinds use Data1 as a table index, so 128 and above must be refused before the write.
    // Other kinds let such a byte through.
    const bool numbered = kind == 0x8 || kind == 0x9 || kind == 0xB;
    if (numbered && msg.Data1 >= 128) {
        throw Raised{Outcome::OutOfRange, {}};
    }
    switch (kind) {
    case 0x9:
        // A note-on with velocity 0 stores 0, the same as a note-off.
        NoteStatus[port][ch][msg.Data1] = msg.Data2;
        break;
    case 0x8:
        NoteStatus[port][ch][msg.Data1] = 0;
        break;
    case 0xB:
        CCStatus[port][ch][msg.Data1] = msg.Data2;
        break;
    case 0xE:
        // Data1 holds the low seven bits and Data2 the high ones: 0 and 64 give 8192, the centre.
        PBStatus[port][ch] = msg.Data1 + msg.Data2 * 128;
        break;
    case 0xC:
        PCStatus[port][ch] = msg.Data1;
        break;
    default:
        break;
    }
    // The mute is looked at after the tables are updated, so a muted message is remembered but
    // neither logged nor sent, and still counts as success.
    if (ChannelMute[port][ch]) {
        return true;
    }
    if (UseLog) {
        // New lines go in front, so the log reads newest first.
        LogStr = LogLine(port, msg) + LogStr;
    }
    // Status is the lowest byte: 0x90, 60 and 100 pack to 0x643C90.
    const std::uint32_t packed = msg.Status + msg.Data1 * 0x100u + msg.Data2 * 0x10000u;
    return FService.ShortMsg(handle, packed) == MMSYSERR_NOERROR;
}

Expect MidiOutModel::OutShortMsgPORT(TMidiShortMsg msg, int portNo) {
    return Run([&] { return Expect{Outcome::Returned, SendShort(msg, portNo), {}}; });
}

Expect MidiOutModel::OutShortMsg(TMidiShortMsg msg) {
    return OutShortMsgPORT(msg, CurPORT);
}

Expect MidiOutModel::OutShortMsgE(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2) {
    return OutShortMsgPORT(TMidiShortMsg{status, dat1, dat2, 0}, CurPORT);
}

Expect MidiOutModel::OutShortMsgEPORT(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2,
                                      int portNo) {
    return OutShortMsgPORT(TMidiShortMsg{status, dat1, dat2, 0}, portNo);
}

// The first raised failure ends the round and gives false, leaving later ports without the
// message. A send that the service merely refuses is ignored, and with no port open the result is
// true.
Expect MidiOutModel::OutShortMsgAllPort(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2) {
    try {
        for (int port = 0; port < Ports; ++port) {
            if (hMIDIOUT2[port] != 0) {
                SendShort(TMidiShortMsg{status, dat1, dat2, 0}, port);
            }
        }
    } catch (const Raised&) {
        return Expect{Outcome::Returned, false, {}};
    }
    return Expect{Outcome::Returned, true, {}};
}

// All three bytes are checked before the port, and the channel is limited only through the status
// byte. For base 0x90, channel 112 makes 256 and raises OutOfRange, while INT_MAX raises Overflow
// in Add.
void MidiOutModel::SendChannel(int base, int ch, int dat1, int dat2, long long port) {
    TMidiShortMsg msg;
    msg.Status = Byte(Add(base, ch));
    msg.Data1 = Byte(dat1);
    msg.Data2 = Byte(dat2);
    SendShort(msg, port);
}

// Sends the number's two halves and then the value through controller 6. Each value is checked
// just before its own message, so with msb 0 and lsb 300 the first message has already gone out
// when OutOfRange is raised.
void MidiOutModel::SendParameter(int ch, int numberMsb, int numberLsb, int msb, int lsb,
                                 int value) {
    const std::uint8_t status = Byte(Add(0xB0, ch));
    SendShort(TMidiShortMsg{status, static_cast<std::uint8_t>(numberMsb), Byte(msb), 0}, CurPORT);
    SendShort(TMidiShortMsg{status, static_cast<std::uint8_t>(numberLsb), Byte(lsb), 0}, CurPORT);
    SendShort(TMidiShortMsg{status, 6, Byte(value), 0}, CurPORT);
}

Expect MidiOutModel::OutNoteOn(int ch, int no, int val) {
    return Run([&] {
        SendChannel(0x90, ch, no, val, CurPORT);
        return Expect{};
    });
}

Expect MidiOutModel::OutNoteOff(int ch, int no, int val) {
    return Run([&] {
        SendChannel(0x80, ch, no, val, CurPORT);
        return Expect{};
    });
}

Expect MidiOutModel::OutCtrlChg(int ch, int no, int value) {
    return Run([&] {
        SendChannel(0xB0, ch, no, value, CurPORT);
        return Expect{};
    });
}

Expect MidiOutModel::OutProgramChange(int ch, int no) {
    return Run([&] {
        SendChannel(0xC0, ch, no, 0, CurPORT);
        return Expect{};
    });
}

Expect MidiOutModel::OutBend(int ch, int value) {
    return Run([&] {
        TMidiShortMsg msg;
        msg.Status = Byte(Add(0xE0, ch));
        // The 14 low bits of the centred value's 32-bit pattern, seven to a byte.
        const std::uint32_t bits = static_cast<std::uint32_t>(Add(value, 8192)) % 16384;
        msg.Data1 = static_cast<std::uint8_t>(bits % 128);
        msg.Data2 = static_cast<std::uint8_t>(bits / 128);
        SendShort(msg, CurPORT);
        return Expect{};
    });
}

Expect MidiOutModel::OutRPN(int ch, int msb, int lsb, int value) {
    return Run([&] {
        SendParameter(ch, 101, 100, msb, lsb, value);
        return Expect{};
    });
}

Expect MidiOutModel::OutNRPN(int ch, int msb, int lsb, int value) {
    return Run([&] {
        SendParameter(ch, 99, 98, msb, lsb, value);
        return Expect{};
    });
}

Expect MidiOutModel::OutAllNoteOff(int ch) {
    return Run([&] {
        SendChannel(0xB0, ch, 123, 0, CurPORT);
        return Expect{};
    });
}

Expect MidiOutModel::OutAllNoteOffPort(int ch, int port) {
    return Run([&] {
        SendChannel(0xB0, ch, 123, 0, port);
        return Expect{};
    });
}

Expect MidiOutModel::OutResetCtrlPort(int ch, int port) {
    return Run([&] {
        // The status is checked once, before any send; a bad port is raised by the first
        // SendShort, so nothing goes out in either case.
        const std::uint8_t status = Byte(Add(0xB0, ch));
        for (const std::uint8_t controller : {120, 121, 123}) {
            SendShort(TMidiShortMsg{status, controller, 0, 0}, port);
        }
        return Expect{};
    });
}

// Open ports get controller 123 on each channel through SendShort, so a muted channel is passed
// over and the log gets its lines. Afterwards the tables of all ports, open or closed, go to their
// defaults; these differ from Create, which leaves everything at 0. The mutes are kept.
Expect MidiOutModel::Panic() {
    for (int port = 0; port < Ports; ++port) {
        if (hMIDIOUT2[port] == 0) {
            continue;
        }
        for (int ch = 0; ch < Channels; ++ch) {
            SendShort(TMidiShortMsg{static_cast<std::uint8_t>(0xB0 + ch), 123, 0, 0}, port);
        }
    }
    for (int port = 0; port < Ports; ++port) {
        for (int ch = 0; ch < Channels; ++ch) {
            NoteStatus[port][ch] = {};
            CCStatus[port][ch] = {};
            CCStatus[port][ch][7] = 100;
            CCStatus[port][ch][10] = 64;
            CCStatus[port][ch][11] = 127;
            PBStatus[port][ch] = 8192;
            PCStatus[port][ch] = 0;
        }
    }
    return Expect{};
}

// Stops at the point where a caller would wait for the done notice. If waiting is set, the message
// is under way and FinishLongMsg decides the result; otherwise ended already holds it.
MidiOutModel::LongMsg MidiOutModel::BeginLong(const std::uint8_t* data, std::int32_t size,
                                              long long portNo) {
    LongMsg started;
    try {
        CheckPort(portNo);
        const HMIDIOUT handle = hMIDIOUT2[portNo];
        if (handle == 0) {
            started.ended = Expect{Outcome::Returned, false, {}};
            return started;
        }
        // A long message needs a window now, a window recorded for the port, and no other long
        // message still unfinished.
        if (CallBackWindowHandle == 0 || PortCallback[portNo] == 0 || LongMsgBusy) {
            throw Raised{Outcome::EMidiOut, {}};
        }
        if (size < 0) {
            throw Raised{Outcome::OutOfRange, {}};
        }
        if (size > 0 && data == nullptr) {
            throw Raised{Outcome::InvalidArgument, {}};
        }
        // Size 0 is allowed even with null data and gives an empty message.
        const std::vector<std::uint8_t> bytes(data, data + size);
        // Cleared only once the checks have passed, so a call refused earlier leaves the old flag
        // standing.
        LongMsgDone = false;
        MMRESULT code = FService.PrepareHeader(handle);
        if (code != MMSYSERR_NOERROR) {
            throw Raised{Outcome::RuntimeError, ErrorText(code)};
        }
        code = FService.LongMsg(handle, bytes);
        if (code != MMSYSERR_NOERROR) {
            // The header was prepared, so a failed send must release it to keep the service's
            // count level. A failed prepare has nothing to release, and in both cases LongMsgBusy
            // stays false.
            FService.UnprepareHeader();
            throw Raised{Outcome::RuntimeError, ErrorText(code)};
        }
        LongMsgBusy = true;
        started.waiting = true;
    } catch (const Raised& raised) {
        started.ended = Expect{raised.outcome, 0, raised.text};
    }
    return started;
}

MidiOutModel::LongMsg MidiOutModel::BeginLongMsgPORT(const std::uint8_t* data, std::int32_t size,
                                                     int portNo) {
    return BeginLong(data, size, portNo);
}

// Goes to port 0 whatever CurPORT is, as do the resets below; the short messages without a port
// argument follow CurPORT.
MidiOutModel::LongMsg MidiOutModel::BeginLongMsg(const std::uint8_t* data, std::int32_t size) {
    return BeginLong(data, size, 0);
}

MidiOutModel::LongMsg MidiOutModel::BeginGMReset() {
    static const std::uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    return BeginLong(bytes, sizeof bytes, 0);
}

MidiOutModel::LongMsg MidiOutModel::BeginDeviceReset(std::uint8_t maker, int DevNo,
                                                     std::vector<std::uint8_t> bytes) {
    LongMsg started;
    try {
        // The device byte is checked before BeginLong, so a bad DevNo raises even when port 0 is
        // closed: 240 makes 256 and gives OutOfRange.
        const std::uint8_t device = Byte(Add(0x10, DevNo));
        bytes.insert(bytes.begin(), {0xF0, maker, device});
    } catch (const Raised& raised) {
        started.ended = Expect{raised.outcome, 0, raised.text};
        return started;
    }
    return BeginLong(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
}

MidiOutModel::LongMsg MidiOutModel::BeginGSReset(int DevNo) {
    return BeginDeviceReset(0x41, DevNo, {0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
}

MidiOutModel::LongMsg MidiOutModel::BeginXGReset(int DevNo) {
    return BeginDeviceReset(0x43, DevNo, {0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
}

// Call it once for each message that is waiting; until then LongMsgBusy makes every further long
// message on an open port end in EMidiOut. The header is released and the busy mark cleared even
// when no notice came, so a timeout does not block the next message.
Expect MidiOutModel::FinishLongMsg(const LongMsg& started, bool noticeCame) {
    if (!started.waiting) {
        return started.ended;
    }
    FService.UnprepareHeader();
    LongMsgBusy = false;
    if (!noticeCame) {
        return Expect{Outcome::EMidiOut, 0, {}};
    }
    LongMsgDone = true;
    return Expect{Outcome::Returned, true, {}};
}

// Sets the flag alone; the header and LongMsgBusy are left to FinishLongMsg.
Expect MidiOutModel::MMDoneReceived() {
    LongMsgDone = true;
    return Expect{};
}

} // namespace aerolyre
