// A reference model of TMidiOut, written from the class's documented behaviour and kept
// apart from its code: the same operations over the same state, and over a model of the
// recording service. It throws nothing; every operation returns the outcome it expects.
#pragma once

#include "midi/MidiOut.h"
#include "support/RecordingServiceModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace aerolyre {

/// How an operation ends: it returns, or it raises one of these exception types.
enum class Outcome {
    Returned,
    OutOfRange,
    Overflow,
    InvalidArgument,
    EMidiOut,
    RuntimeError,
    OtherException,
};

const char* OutcomeName(Outcome outcome);

/// The expected (or observed) end of one operation.
struct Expect {
    Outcome outcome = Outcome::Returned;
    std::int64_t value = 0; ///< a Boolean or integer result; 0 for none
    std::string text;       ///< a text result; for a refusing service, the exception's text
};

class MidiOutModel {
public:
    explicit MidiOutModel(RecordingServiceModel& service);

    /// The state right after construction.
    void Create();
    /// The destructor's work: every open port reset and closed.
    void Destroy();

    Expect DeviceCount();
    Expect GetDeviceName(int ID);
    Expect GetDviceList();

    Expect OpenPort(int DeviceID, int PortNo);
    Expect Open(int DeviceID);
    Expect ClosePort(int PortNo);
    Expect Close();
    Expect CloseAll();
    Expect GetMidiOutHandle();
    Expect SetMidiOutHandle(std::int32_t hdl);

    Expect OutShortMsgPORT(TMidiShortMsg msg, int portNo);
    Expect OutShortMsg(TMidiShortMsg msg);
    Expect OutShortMsgE(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2);
    Expect OutShortMsgEPORT(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2, int portNo);
    Expect OutShortMsgAllPort(std::uint8_t status, std::uint8_t dat1, std::uint8_t dat2);

    Expect OutNoteOn(int ch, int no, int val);
    Expect OutNoteOff(int ch, int no, int val);
    Expect OutCtrlChg(int ch, int no, int value);
    Expect OutProgramChange(int ch, int no);
    Expect OutBend(int ch, int value);
    Expect OutRPN(int ch, int msb, int lsb, int value);
    Expect OutNRPN(int ch, int msb, int lsb, int value);
    Expect OutAllNoteOff(int ch);
    Expect OutAllNoteOffPort(int ch, int port);
    Expect OutResetCtrlPort(int ch, int port);
    Expect Panic();

    /// A long message runs in two halves around its wait, so that what happens during the
    /// wait (the done notice, other operations) can be applied to the model as it happens.
    struct LongMsg {
        bool waiting = false; ///< the message went out and the call now waits
        Expect ended;         ///< how the call ended when it did not wait
    };
    LongMsg BeginLongMsgPORT(const std::uint8_t* data, std::int32_t size, int portNo);
    LongMsg BeginLongMsg(const std::uint8_t* data, std::int32_t size);
    LongMsg BeginGMReset();
    LongMsg BeginGSReset(int DevNo);
    LongMsg BeginXGReset(int DevNo);
    /// The end of a wait: true when the done notice reached the object during it, else the
    /// EMidiOut of a wait that ran out.
    Expect FinishLongMsg(const LongMsg& started, bool noticeCame);
    Expect MMDoneReceived();

    bool FIsOutDevOpen = false;
    std::array<HMIDIOUT, TMidiOut::PortCount> hMIDIOUT2{};
    bool LongMsgDone = false;
    int CurPORT = 0;
    std::string LogStr;
    std::string ErrMsg;
    bool UseLog = false;
    std::uintptr_t CallBackWindowHandle = 0;
    TMidiOut::PerChannel<bool> ChannelMute{};
    TMidiOut::PerNumber<std::uint8_t> NoteStatus{};
    TMidiOut::PerNumber<std::uint8_t> CCStatus{};
    TMidiOut::PerChannel<std::int32_t> PBStatus{};
    TMidiOut::PerChannel<std::uint8_t> PCStatus{};

    /// The callback window each port was opened with (0: none): a long message on a port
    /// without one is refused, since its done notice would never come.
    std::array<std::uintptr_t, TMidiOut::PortCount> PortCallback{};
    /// A long message is waiting.
    bool LongMsgBusy = false;

private:
    struct Raised {
        Outcome outcome;
        std::string text;
    };
    template <typename Body> Expect Run(Body body);

    static void CheckPort(long long port);
    static std::uint8_t Byte(long long value);
    static int Add(int a, int b);
    std::string ErrorText(MMRESULT code) const;

    bool OpenPortBody(int DeviceID, int PortNo);
    bool ClosePortBody(int PortNo);
    bool SendShort(TMidiShortMsg msg, long long portNo);
    void SendChannel(int base, int ch, int dat1, int dat2, long long port);
    void SendParameter(int ch, int numberMsb, int numberLsb, int msb, int lsb, int value);
    LongMsg BeginLong(const std::uint8_t* data, std::int32_t size, long long portNo);
    LongMsg BeginDeviceReset(std::uint8_t maker, int DevNo, std::vector<std::uint8_t> bytes);

    RecordingServiceModel& FService;
};

} // namespace aerolyre
