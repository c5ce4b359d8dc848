/*
 * Draws random operations for the runner, with arguments weighted towards ordinary values but
 * often placed at the edges where ranges, bytes or integers run out. Next picks a kind by the
 * profile's weights, then FillArguments sets its arguments, and for a long message FillLongMessage
 * adds the data, the way the done notice arrives and the operations to run during the wait. Those
 * come from Next again, marked as nested, and nested messages get none of their own. The service
 * model is read as well, so that device numbers and handles fit what exists at that moment.
 */
#include "support/MidiOutOpStream.h"

#include "midi/MidiOut.h"

#include <array>
#include <climits>
#include <iterator>

namespace aerolyre {

namespace {

constexpr int Ports = TMidiOut::PortCount;
constexpr int Channels = TMidiOut::ChannelCount;

// Weights of each operation in each profile: mixed, channel traffic, port lifecycle, long
// messages.
std::array<int, 4> Weights(OpKind kind) {
    // Each row is indexed by the profile's numeric value, so the columns must keep the order of
    // the Profile enumeration. A weight belongs to each kind and not to the group: four kinds
    // sharing a 3 weigh 12 together. A 0 keeps the kind out of that profile at top level.
    switch (kind) {
    case OpKind::DeviceCount:
    case OpKind::GetDeviceName:
    case OpKind::GetDviceList:
        return {1, 0, 2, 0};
    case OpKind::OpenPort:
        return {5, 2, 8, 5};
    case OpKind::Open:
        return {3, 2, 5, 3};
    case OpKind::ClosePort:
        return {2, 1, 6, 3};
    case OpKind::Close:
        return {2, 1, 4, 2};
    case OpKind::CloseAll:
        return {1, 0, 3, 0};
    case OpKind::GetMidiOutHandle:
        return {1, 0, 2, 0};
    case OpKind::SetMidiOutHandle:
        return {1, 0, 4, 1};
    case OpKind::OutShortMsgPORT:
    case OpKind::OutShortMsg:
    case OpKind::OutShortMsgE:
    case OpKind::OutShortMsgEPORT:
        return {3, 6, 2, 1};
    case OpKind::OutShortMsgAllPort:
        return {2, 4, 2, 1};
    case OpKind::OutNoteOn:
    case OpKind::OutNoteOff:
    case OpKind::OutCtrlChg:
    case OpKind::OutBend:
        return {5, 10, 2, 1};
    case OpKind::OutProgramChange:
    case OpKind::OutRPN:
    case OpKind::OutNRPN:
    case OpKind::OutAllNoteOff:
    case OpKind::OutAllNoteOffPort:
    case OpKind::OutResetCtrlPort:
        return {3, 6, 1, 1};
    case OpKind::Panic:
        return {1, 2, 2, 1};
    case OpKind::OutLongMsgPORT:
    case OpKind::OutLongMsg:
    case OpKind::OutSysExPORT:
    case OpKind::OutSysEx:
        return {1, 0, 0, 6};
    case OpKind::OutGMReset:
    case OpKind::OutGSReset:
    case OpKind::OutXGReset:
        return {1, 0, 0, 3};
    case OpKind::MMDoneReceived:
        return {1, 0, 0, 2};
    case OpKind::SetCurPort:
        return {2, 2, 4, 2};
    case OpKind::SetUseLog:
        return {2, 3, 1, 1};
    case OpKind::ClearLogStr:
        return {1, 1, 1, 1};
    case OpKind::SetChannelMute:
        return {2, 4, 1, 1};
    case OpKind::SetCallBackWindow:
        return {1, 0, 1, 2};
    case OpKind::FailOpen:
        return {1, 0, 3, 1};
    case OpKind::FailShortMsg:
        return {1, 2, 1, 1};
    case OpKind::FailPrepare:
    case OpKind::FailLongMsg:
        return {1, 0, 0, 2};
    case OpKind::SetDevices:
        return {1, 0, 2, 0};
    case OpKind::ClearRecords:
        return {1, 1, 1, 1};
    case OpKind::Recreate:
        return {1, 0, 2, 1};
    case OpKind::Count:
        break;
    }
    return {0, 0, 0, 0};
}

} // namespace

MidiOutOpStream::MidiOutOpStream(ChoiceSource& choices, Profile profile,
                                 const RecordingServiceModel& service)
    : FChoices(choices), FProfile(profile), FService(service) {}

int MidiOutOpStream::Pick(std::initializer_list<int> values) {
    return values.begin()[FChoices.Below(static_cast<std::uint32_t>(values.size()))];
}

int MidiOutOpStream::Channel() {
    if (FChoices.Below(4) != 0) {
        return static_cast<int>(FChoices.Below(16));
    }
    if (FChoices.Below(8) == 0) {
        return static_cast<int>(FChoices.Bits());
    }
    // The edges show when a status base is added to the channel: 0x90 + 111 is 255, the last value
    // a byte holds, and 0x90 + 112 is 256. Likewise -0x90 brings the sum to 0, INT_MAX - 0xB0 plus
    // 0xB0 just fits an int, and INT_MAX - 0xAF plus 0xB0 overflows.
    return Pick({16,
                 17,
                 31,
                 111,
                 112,
                 127,
                 128,
                 -1,
                 -16,
                 -0x80,
                 -0x90,
                 -0xB0,
                 -0xC0,
                 -0xE0,
                 -0xE1,
                 1000,
                 INT_MAX,
                 INT_MAX - 0xB0,
                 INT_MAX - 0xAF,
                 INT_MIN});
}

int MidiOutOpStream::Data() {
    // Seven in ten values are proper MIDI data bytes, 0 to 127. Of the rest, one in eight is an
    // arbitrary integer and the others come from the list of edges.
    if (FChoices.Below(10) < 7) {
        return static_cast<int>(FChoices.Below(128));
    }
    if (FChoices.Below(8) == 0) {
        return static_cast<int>(FChoices.Bits());
    }
    return Pick({0, 127, 128, 200, 255, 256, -1, -128, 1000, INT_MAX, INT_MIN});
}

int MidiOutOpStream::PortNumber() {
    // Long messages mostly go to port 0; keep the ports near it busy so that they find it open.
    if (FProfile == Profile::LongMessages && FChoices.Below(4) != 0) {
        return static_cast<int>(FChoices.Below(2));
    }
    if (FChoices.Below(20) < 17) {
        return static_cast<int>(FChoices.Below(Ports));
    }
    // These numbers are written out rather than derived from Ports, so look at them again if
    // PortCount changes.
    return Pick({-1, 6, 7, 100, INT_MIN, INT_MAX});
}

int MidiOutOpStream::DeviceId() {
    const auto count = static_cast<std::uint32_t>(FService.DeviceNames.size());
    if (FChoices.Below(20) < 17) {
        // The range runs from -1 to count, one step beyond the valid numbers on each side: with 3
        // devices, Below(5) gives 0 to 4 and the result is -1 to 3. On Windows, -1 is the MIDI
        // mapper. An empty list still leaves -1 and 0.
        return static_cast<int>(FChoices.Below(count + 2)) - 1;
    }
    return Pick({-2, -1000, INT_MIN, INT_MAX, static_cast<int>(count) + 5});
}

int MidiOutOpStream::BendValue() {
    const std::uint32_t kind = FChoices.Below(10);
    if (kind < 5) {
        // A pitch bend has 14 bits centred on 8192, so the signed range is -8192 to 8191.
        return static_cast<int>(FChoices.Below(16384)) - 8192;
    }
    if (kind < 8) {
        return Pick({-8192, 8191, 0, 8192, -8193, 16383, 16384, -16384, -16385});
    }
    if (kind < 9) {
        return static_cast<int>(FChoices.Bits());
    }
    // Adding the centre of 8192 to INT_MAX - 8192 gives exactly INT_MAX, while INT_MAX - 8191 goes
    // one too far.
    return Pick({INT_MAX, INT_MAX - 8191, INT_MAX - 8192, INT_MIN, INT_MIN + 1});
}

int MidiOutOpStream::DevNo() {
    if (FChoices.Below(10) < 6) {
        return static_cast<int>(FChoices.Below(16));
    }
    // The edges sit around an added 16: -16 gives 0 and -17 gives -1, 239 gives 255 and 240 gives
    // 256, INT_MAX - 16 still fits and INT_MAX - 15 overflows.
    return Pick({-16, -17, 239, 240, 1000, INT_MAX, INT_MAX - 15, INT_MAX - 16, INT_MIN});
}

int MidiOutOpStream::Handle() {
    const std::uint32_t kind = FChoices.Below(4);
    if (kind == 0) {
        return 0;
    }
    // With no device recorded there is nothing to choose from, so kinds 1 and 2 also fall back to
    // an arbitrary number, and the draw below is never made over an empty range.
    if (kind == 3 || FService.Devices.empty()) {
        return static_cast<int>(FChoices.Bits());
    }
    // A handle the service gave out: one still open elsewhere, or one closed since.
    auto it = FService.Devices.begin();
    std::advance(it, FChoices.Below(static_cast<std::uint32_t>(FService.Devices.size())));
    return static_cast<int>(it->first);
}

int MidiOutOpStream::StatusByte() {
    if (FChoices.Below(5) != 0) {
        // The high half is 8 to 14, which gives the channel messages 0x80 to 0xEF: a draw of 1 and
        // then 3 makes 0x93. The remaining fifth of the draws covers every byte, including data
        // bytes and system messages.
        return static_cast<int>(((8 + FChoices.Below(7)) << 4) | FChoices.Below(16));
    }
    return static_cast<int>(FChoices.Below(256));
}

MMRESULT MidiOutOpStream::ErrorCode() {
    if (FChoices.Below(5) < 4) {
        return 0; // a failure that has been set stays until cleared, so clear it often
    }
    static constexpr MMRESULT codes[] = {1,  2,  4,   5,   6,      7,       11,        64,
                                         65, 67, 200, 201, 0x4321, 0x10002, 0xFFFFFFFF};
    return codes[FChoices.Below(std::size(codes))];
}

std::uintptr_t MidiOutOpStream::Window() {
    // A port opened with window 0 refuses long messages, so this is kept to one draw in eight.
    if (FChoices.Below(8) == 0) {
        return 0;
    }
    static constexpr std::uintptr_t windows[] = {0x5150, 0x7777, UINTPTR_MAX};
    return windows[FChoices.Below(std::size(windows))];
}

OpKind MidiOutOpStream::PickKind(bool nested) {
    const auto profile = static_cast<std::size_t>(FProfile);
    int total = 0;
    const auto weight = [&](int k) {
        const auto kind = static_cast<OpKind>(k);
        if (nested && kind == OpKind::Recreate) {
            return 0; // a handler does not destroy the object that waits for it
        }
        // Nested long messages weigh 1 in every profile, so that the refusal of a second message
        // during a wait gets tested.
        if (nested && IsLongMessage(kind)) {
            return 1;
        }
        return Weights(kind)[profile];
    };
    for (int k = 0; k < static_cast<int>(OpKind::Count); ++k) {
        total += weight(k);
    }
    int chosen = static_cast<int>(FChoices.Below(static_cast<std::uint32_t>(total)));
    for (int k = 0; k < static_cast<int>(OpKind::Count); ++k) {
        // Each kind takes as many draws as its weight. With weights 1, 5 and 3 the total is 9, and
        // a draw of 4 falls to 3 and then to -2, which picks the second kind. A weight of 0 leaves
        // the number unchanged, so that kind cannot be picked.
        chosen -= weight(k);
        if (chosen < 0) {
            return static_cast<OpKind>(k);
        }
    }
    return OpKind::DeviceCount;
}

Op MidiOutOpStream::Next(bool nested) {
    Op op;
    op.kind = PickKind(nested);
    FillArguments(op);
    if (IsLongMessage(op.kind)) {
        FillLongMessage(op, nested);
    }
    return op;
}

void MidiOutOpStream::FillArguments(Op& op) {
    int* a = op.arg;
    switch (op.kind) {
    case OpKind::GetDeviceName:
    case OpKind::Open:
        a[0] = DeviceId();
        break;
    case OpKind::OpenPort:
        a[0] = DeviceId();
        a[1] = PortNumber();
        break;
    case OpKind::ClosePort:
    case OpKind::SetCurPort:
        a[0] = PortNumber();
        break;
    case OpKind::SetMidiOutHandle:
        a[0] = Handle();
        break;
    case OpKind::OutShortMsgPORT:
    case OpKind::OutShortMsg:
    case OpKind::OutShortMsgE:
    case OpKind::OutShortMsgEPORT:
    case OpKind::OutShortMsgAllPort:
        a[0] = StatusByte();
        a[1] = static_cast<int>(FChoices.Below(10) < 7 ? FChoices.Below(128) : FChoices.Below(256));
        a[2] = static_cast<int>(FChoices.Below(10) < 7 ? FChoices.Below(128) : FChoices.Below(256));
        // Dispatch reads a[3] as the port for OutShortMsgEPORT and as the message's fourth byte
        // for the kinds that send a whole TMidiShortMsg. The port in a[4] is used by
        // OutShortMsgPORT alone.
        a[3] = op.kind == OpKind::OutShortMsgEPORT ? PortNumber()
                                                   : static_cast<int>(FChoices.Below(256));
        a[4] = PortNumber();
        break;
    case OpKind::OutNoteOn:
    case OpKind::OutNoteOff:
    case OpKind::OutCtrlChg:
        a[0] = Channel();
        a[1] = Data();
        a[2] = Data();
        break;
    case OpKind::OutProgramChange:
        a[0] = Channel();
        a[1] = Data();
        break;
    case OpKind::OutBend:
        a[0] = Channel();
        a[1] = BendValue();
        break;
    case OpKind::OutRPN:
    case OpKind::OutNRPN:
        a[0] = Channel();
        a[1] = Data();
        a[2] = Data();
        a[3] = Data();
        break;
    case OpKind::OutAllNoteOff:
        a[0] = Channel();
        break;
    case OpKind::OutAllNoteOffPort:
    case OpKind::OutResetCtrlPort:
        a[0] = Channel();
        a[1] = PortNumber();
        break;
    case OpKind::OutGSReset:
    case OpKind::OutXGReset:
        a[0] = DevNo();
        break;
    case OpKind::SetUseLog:
        a[0] = static_cast<int>(FChoices.Below(2));
        break;
    case OpKind::SetChannelMute:
        a[0] = static_cast<int>(FChoices.Below(Ports));
        a[1] = static_cast<int>(FChoices.Below(Channels));
        a[2] = static_cast<int>(FChoices.Below(2));
        break;
    case OpKind::SetCallBackWindow:
        // A window handle is as wide as a pointer and may not fit an int, so it has its own field.
        op.window = Window();
        break;
    case OpKind::FailOpen:
    case OpKind::FailShortMsg:
    case OpKind::FailPrepare:
    case OpKind::FailLongMsg:
        a[0] = static_cast<int>(ErrorCode());
        break;
    case OpKind::SetDevices:
        a[0] = static_cast<int>(FChoices.Below(static_cast<std::uint32_t>(DeviceLists().size())));
        break;
    default:
        break;
    }
}

void MidiOutOpStream::FillLongMessage(Op& op, bool nested) {
    // This relies on the order of OpKind: the four kinds that carry data must come before the
    // three resets. The resets skip this block and keep the device number FillArguments put in
    // arg[0].
    if (op.kind <= OpKind::OutSysEx) {
        const std::uint32_t length = FChoices.Below(4) == 0 ? 0 : 1 + FChoices.Below(24);
        for (std::uint32_t i = 0; i < length; ++i) {
            op.bytes.push_back(static_cast<std::uint8_t>(FChoices.Below(256)));
        }
        op.nullData = FChoices.Below(20) == 0;
        const std::uint32_t sizeKind = FChoices.Below(10);
        if (sizeKind < 8) {
            // The size matches the data in eight draws of ten, is 0 up to the full length in one
            // and negative in one. It must not exceed the number of bytes drawn, or the receiver
            // would read past the vector's end.
            op.arg[0] = static_cast<int>(length);
        } else if (sizeKind == 8) {
            op.arg[0] = static_cast<int>(FChoices.Below(length + 1));
        } else {
            op.arg[0] = Pick({-1, -100, INT_MIN});
        }
        op.arg[1] = PortNumber();
    }
    // Returning here ends the recursion: a nested message gets no operations of its own, so
    // nesting stops at one level.
    if (nested) {
        op.delivery = Delivery::Never;
        return;
    }
    const std::uint32_t delivery = FChoices.Below(20);
    if (delivery < 4) {
        op.delivery = Delivery::InsideSend;
    } else if (delivery < 17) {
        op.delivery = Delivery::AfterRounds;
        op.rounds = 1 + static_cast<int>(FChoices.Below(4));
    } else {
        op.delivery = Delivery::Never;
    }
    // A wait that runs out should do so soon; one that ends by its notice may have any limit,
    // up to the longest that can be written.
    if (op.delivery == Delivery::Never) {
        op.timeout = std::chrono::milliseconds(2);
    } else {
        op.timeout = FChoices.Below(4) == 0 ? std::chrono::milliseconds::max()
                                            : std::chrono::milliseconds(60000);
    }
    // The first round of handling always comes; later ones only while the notice has not.
    const std::uint32_t count = FChoices.Below(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        Op other = Next(true);
        // Nested operations fall no later than the round that brings the notice; with rounds at 3
        // they land in 1 to 3. Without a planned round they all go into the first, since later
        // rounds may not happen.
        other.round =
            op.delivery == Delivery::AfterRounds
                ? 1 + static_cast<int>(FChoices.Below(static_cast<std::uint32_t>(op.rounds)))
                : 1;
        op.during.push_back(std::move(other));
    }
}

} // namespace aerolyre
