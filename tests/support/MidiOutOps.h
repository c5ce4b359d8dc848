// The public operations of TMidiOut, and what its user and the service's owner can change
// between them, as data: one step of a model-based stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace aerolyre {

enum class OpKind {
    DeviceCount,
    GetDeviceName,
    GetDviceList,
    OpenPort,
    Open,
    ClosePort,
    Close,
    CloseAll,
    GetMidiOutHandle,
    SetMidiOutHandle,
    OutShortMsgPORT,
    OutShortMsg,
    OutShortMsgE,
    OutShortMsgEPORT,
    OutShortMsgAllPort,
    OutNoteOn,
    OutNoteOff,
    OutCtrlChg,
    OutProgramChange,
    OutBend,
    OutRPN,
    OutNRPN,
    OutAllNoteOff,
    OutAllNoteOffPort,
    OutResetCtrlPort,
    Panic,
    OutLongMsgPORT,
    OutLongMsg,
    OutSysExPORT,
    OutSysEx,
    OutGMReset,
    OutGSReset,
    OutXGReset,
    MMDoneReceived,
    SetCurPort,
    SetUseLog,
    ClearLogStr,
    SetChannelMute,
    SetCallBackWindow,
    FailOpen,
    FailShortMsg,
    FailPrepare,
    FailLongMsg,
    SetDevices,
    ClearRecords,
    Recreate,
    Count
};

/// When the done notice of a long message reaches the object.
enum class Delivery {
    InsideSend,  ///< while the service still takes the message
    AfterRounds, ///< in the given round of event handling of the wait
    Never,       ///< not at all: the wait runs out
};

struct Op {
    OpKind kind = OpKind::DeviceCount;
    int arg[5] = {};
    std::uintptr_t window = 0;
    /// Long messages: the caller's bytes (none when null), the notice and the wait.
    std::vector<std::uint8_t> bytes;
    bool nullData = false;
    Delivery delivery = Delivery::AfterRounds;
    int rounds = 1;
    std::chrono::milliseconds timeout{0};
    /// Operations that other handlers run during the wait, each in its round.
    std::vector<Op> during;
    int round = 0;
};

/// What an operation gives back.
enum class OpResult { None, Bool, Int, Text };

const char* OpName(OpKind kind);
OpResult OpResultOf(OpKind kind);
/// The operation and its arguments, the long-message plan and what runs during its wait.
std::string Describe(const Op& op);
/// A long message, sent and waited for: the four senders and the three resets.
bool IsLongMessage(OpKind kind);
bool IsDeviceReset(OpKind kind);

/// One set of devices the service can show.
struct DeviceList {
    std::vector<std::string> names;
    std::set<std::uint32_t> failingCaps; ///< ids whose caps query fails
};
const std::vector<DeviceList>& DeviceLists();

/// Bytes as "[F0 7E F7]".
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

} // namespace aerolyre
