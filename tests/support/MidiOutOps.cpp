/*
 * Turns operations of the test stream into readable text and answers what kind each one is. A
 * single table holds the printed name, the argument count and the result type, and the enum value
 * is the index into it. Describe builds on that table and calls itself for the operations that run
 * during a long message's wait. The rest is fixed test data, the device lists, and a hex formatter
 * that Describe uses for message bytes.
 */
#include "support/MidiOutOps.h"

#include <cstdio>
#include <iterator>

namespace aerolyre {

namespace {

// args says how many entries of Op::arg Describe prints, so it must not exceed the five that array
// holds.
struct OpInfo {
    const char* name;
    int args;
    OpResult result;
};

// Rows stand in the order of OpKind, since the enum value is the index: OpenPort has value 3 and
// so takes the fourth row. CallBackWindowHandle= has 0 arguments because its value travels in
// Op::window.
constexpr OpInfo Ops[] = {
    {"DeviceCount", 0, OpResult::Int},
    {"GetDeviceName", 1, OpResult::Text},
    {"GetDviceList", 0, OpResult::Text},
    {"OpenPort", 2, OpResult::Bool},
    {"Open", 1, OpResult::Bool},
    {"ClosePort", 1, OpResult::Bool},
    {"Close", 0, OpResult::Bool},
    {"CloseAll", 0, OpResult::Bool},
    {"GetMidiOutHandle", 0, OpResult::Int},
    {"SetMidiOutHandle", 1, OpResult::None},
    {"OutShortMsgPORT", 5, OpResult::Bool},
    {"OutShortMsg", 4, OpResult::Bool},
    {"OutShortMsgE", 3, OpResult::Bool},
    {"OutShortMsgEPORT", 4, OpResult::Bool},
    {"OutShortMsgAllPort", 3, OpResult::Bool},
    {"OutNoteOn", 3, OpResult::None},
    {"OutNoteOff", 3, OpResult::None},
    {"OutCtrlChg", 3, OpResult::None},
    {"OutProgramChange", 2, OpResult::None},
    {"OutBend", 2, OpResult::None},
    {"OutRPN", 4, OpResult::None},
    {"OutNRPN", 4, OpResult::None},
    {"OutAllNoteOff", 1, OpResult::None},
    {"OutAllNoteOffPort", 2, OpResult::None},
    {"OutResetCtrlPort", 2, OpResult::None},
    {"Panic", 0, OpResult::None},
    {"OutLongMsgPORT", 2, OpResult::Bool},
    {"OutLongMsg", 1, OpResult::Bool},
    {"OutSysExPORT", 2, OpResult::Bool},
    {"OutSysEx", 1, OpResult::Bool},
    {"OutGMReset", 0, OpResult::None},
    {"OutGSReset", 1, OpResult::None},
    {"OutXGReset", 1, OpResult::None},
    {"MMDoneReceived", 0, OpResult::None},
    {"CurPORT=", 1, OpResult::None},
    {"UseLog=", 1, OpResult::None},
    {"LogStr.clear", 0, OpResult::None},
    {"ChannelMute=", 3, OpResult::None},
    {"CallBackWindowHandle=", 0, OpResult::None},
    {"service.FailOpen=", 1, OpResult::None},
    {"service.FailShortMsg=", 1, OpResult::None},
    {"service.FailPrepare=", 1, OpResult::None},
    {"service.FailLongMsg=", 1, OpResult::None},
    {"service.devices=", 1, OpResult::None},
    {"service.ClearRecords", 0, OpResult::None},
    {"destroy and create", 0, OpResult::None},
};
// Catches a kind added without a row, but not two rows in the wrong order, which would print one
// operation under the other's name.
static_assert(std::size(Ops) == static_cast<std::size_t>(OpKind::Count));

// The kind must be a real operation: Count itself would index one past the last row.
const OpInfo& Info(OpKind kind) {
    return Ops[static_cast<int>(kind)];
}

} // namespace

const char* OpName(OpKind kind) {
    return Info(kind).name;
}

OpResult OpResultOf(OpKind kind) {
    return Info(kind).result;
}

bool IsLongMessage(OpKind kind) {
    // Relies on the four senders and the three resets being neighbours in OpKind. A kind inserted
    // between them would count as a long message too.
    return kind >= OpKind::OutLongMsgPORT && kind <= OpKind::OutXGReset;
}

bool IsDeviceReset(OpKind kind) {
    return kind >= OpKind::OutGMReset && kind <= OpKind::OutXGReset;
}

std::string Describe(const Op& op) {
    std::string text = OpName(op.kind);
    // The window is pointer-sized and kept outside arg, so it is appended straight after the
    // name's equals sign, without brackets.
    if (op.kind == OpKind::SetCallBackWindow) {
        return text + std::to_string(op.window);
    }
    const OpInfo& info = Info(op.kind);
    text += "(";
    for (int i = 0; i < info.args; ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(op.arg[i]);
    }
    text += ")";
    // Only the four senders carry bytes of the caller; the resets, which follow them in the enum,
    // get just the notice and the timeout.
    if (op.kind >= OpKind::OutLongMsgPORT && op.kind <= OpKind::OutSysEx) {
        text += op.nullData ? " data=null" : " data=" + HexBytes(op.bytes);
    }
    if (IsLongMessage(op.kind)) {
        if (op.delivery == Delivery::InsideSend) {
            text += " notice=inside the send";
        } else if (op.delivery == Delivery::AfterRounds) {
            text += " notice=round " + std::to_string(op.rounds);
        } else {
            text += " notice=never";
        }
        text += " timeout=" + std::to_string(op.timeout.count()) + "ms";
        // A nested long message prints its own plan inside the braces; the recursion ends at
        // operations whose during list is empty.
        for (const Op& other : op.during) {
            text += " {round " + std::to_string(other.round) + ": " + Describe(other) + "}";
        }
    }
    return text;
}

// Device lists the service can show: none, plain names, and names that are empty, hold a
// NUL, run past 32 characters in one or several bytes each, or whose caps query fails.
const std::vector<DeviceList>& DeviceLists() {
    // Built once on the first call, so the returned reference stays valid. The embedded NUL
    // survives only because its string is given an explicit length of 5.
    static const std::vector<DeviceList> lists = {
        {{}, {}},
        {{"Synth A"}, {}},
        {{"Synth A", "Port B", "Port C"}, {1}},
        {{"", std::string("ab\0cd", 5), std::string(40, 'x'), "Ünïcödé MIDI Out"}, {}},
        {{[] {
              std::string name;
              for (int i = 0; i < 36; ++i) {
                  name += "ポ";
              }
              return name;
          }(),
          std::string(32, 'y'), std::string(33, 'z')},
         {0}},
    };
    return lists;
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        // An empty vector gives "[]", which keeps it apart from the "null" that Describe prints
        // for a missing pointer.
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return "[" + text + "]";
}

} // namespace aerolyre
