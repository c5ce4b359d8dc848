#include "support/MidiOutModelRunner.h"

#include "support/MidiOutComparison.h"

#include <stdexcept>

namespace {

Expect Returned(std::int64_t value) {
    return Expect{Outcome::Returned, value, {}};
}

Expect TextResult(std::string text) {
    return Expect{Outcome::Returned, 0, std::move(text)};
}

TMidiShortMsg MessageOf(const Op& op) {
    return TMidiShortMsg{static_cast<std::uint8_t>(op.arg[0]), static_cast<std::uint8_t>(op.arg[1]),
                         static_cast<std::uint8_t>(op.arg[2]),
                         static_cast<std::uint8_t>(op.arg[3])};
}

std::uint8_t ByteArg(const Op& op, int i) {
    return static_cast<std::uint8_t>(op.arg[i]);
}

} // namespace

MidiOutModelRunner::MidiOutModelRunner(ChoiceSource& choices, Profile profile)
    : FChoices(choices), FStream(choices, profile, FServiceModel) {
    FServiceModel.NewHandle = [this] { return FService.LastHandle(); };
    FService.OnLongMsgDone = [this](std::uintptr_t) {
        if (FWait.active && FWait.op->delivery == Delivery::InsideSend && !FWait.delivered) {
            Deliver();
        }
    };
    SetDevices(static_cast<int>(FChoices.Below(static_cast<std::uint32_t>(DeviceLists().size()))));
    FOut = std::make_unique<ProbedMidiOut>(FService, [this] { ProcessMessages(); });
    FModel.Create();
}

MidiOutModelRunner::~MidiOutModelRunner() = default;

void MidiOutModelRunner::SetDevices(int choice) {
    const DeviceList& list = DeviceLists()[static_cast<std::size_t>(choice)];
    FService.DeviceNames = list.names;
    FService.FailingCaps = list.failingCaps;
    FServiceModel.DeviceNames = list.names;
    FServiceModel.FailingCaps = list.failingCaps;
}

void MidiOutModelRunner::Deliver() {
    FWait.delivered = true;
    FOut->MMDoneReceived();
    FModel.MMDoneReceived();
}

void MidiOutModelRunner::ProcessMessages() {
    if (!FWait.active) {
        return;
    }
    const Op& waiting = *FWait.op;
    const int round = ++FWait.round;
    for (const Op& other : waiting.during) {
        if (other.round == round) {
            Execute(other, true);
        }
    }
    if (waiting.delivery == Delivery::AfterRounds && round == waiting.rounds && !FWait.delivered) {
        Deliver();
    }
}

void MidiOutModelRunner::Recreate() {
    FOut.reset();
    FOut = std::make_unique<ProbedMidiOut>(FService, [this] { ProcessMessages(); });
}

Expect MidiOutModelRunner::CallReal(const Op& op) {
    ProbedMidiOut& m = *FOut;
    const int* a = op.arg;
    const std::uint8_t* data = op.nullData ? nullptr : op.bytes.data();
    try {
        switch (op.kind) {
        case OpKind::DeviceCount:
            return Returned(m.DeviceCount());
        case OpKind::GetDeviceName:
            return TextResult(m.GetDeviceName(a[0]));
        case OpKind::GetDviceList:
            return TextResult(m.GetDviceList());
        case OpKind::OpenPort:
            return Returned(m.OpenPort(a[0], a[1]));
        case OpKind::Open:
            return Returned(m.Open(a[0]));
        case OpKind::ClosePort:
            return Returned(m.ClosePort(a[0]));
        case OpKind::Close:
            return Returned(m.Close());
        case OpKind::CloseAll:
            return Returned(m.CloseAll());
        case OpKind::GetMidiOutHandle:
            return Returned(m.GetMidiOutHandle());
        case OpKind::SetMidiOutHandle:
            m.SetMidiOutHandle(a[0]);
            return {};
        case OpKind::OutShortMsgPORT:
            return Returned(m.OutShortMsgPORT(MessageOf(op), a[4]));
        case OpKind::OutShortMsg:
            return Returned(m.OutShortMsg(MessageOf(op)));
        case OpKind::OutShortMsgE:
            return Returned(m.OutShortMsgE(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2)));
        case OpKind::OutShortMsgEPORT:
            return Returned(
                m.OutShortMsgEPORT(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2), a[3]));
        case OpKind::OutShortMsgAllPort:
            return Returned(m.OutShortMsgAllPort(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2)));
        case OpKind::OutNoteOn:
            m.OutNoteOn(a[0], a[1], a[2]);
            return {};
        case OpKind::OutNoteOff:
            m.OutNoteOff(a[0], a[1], a[2]);
            return {};
        case OpKind::OutCtrlChg:
            m.OutCtrlChg(a[0], a[1], a[2]);
            return {};
        case OpKind::OutProgramChange:
            m.OutProgramChange(a[0], a[1]);
            return {};
        case OpKind::OutBend:
            m.OutBend(a[0], a[1]);
            return {};
        case OpKind::OutRPN:
            m.OutRPN(a[0], a[1], a[2], a[3]);
            return {};
        case OpKind::OutNRPN:
            m.OutNRPN(a[0], a[1], a[2], a[3]);
            return {};
        case OpKind::OutAllNoteOff:
            m.OutAllNoteOff(a[0]);
            return {};
        case OpKind::OutAllNoteOffPort:
            m.OutAllNoteOffPort(a[0], a[1]);
            return {};
        case OpKind::OutResetCtrlPort:
            m.OutResetCtrlPort(a[0], a[1]);
            return {};
        case OpKind::Panic:
            m.Panic();
            return {};
        case OpKind::OutLongMsgPORT:
            return Returned(m.OutLongMsgPORT(data, a[0], a[1]));
        case OpKind::OutLongMsg:
            return Returned(m.OutLongMsg(data, a[0]));
        case OpKind::OutSysExPORT:
            return Returned(m.OutSysExPORT(data, a[0], a[1]));
        case OpKind::OutSysEx:
            return Returned(m.OutSysEx(data, a[0]));
        case OpKind::OutGMReset:
            m.OutGMReset();
            return {};
        case OpKind::OutGSReset:
            m.OutGSReset(a[0]);
            return {};
        case OpKind::OutXGReset:
            m.OutXGReset(a[0]);
            return {};
        case OpKind::MMDoneReceived:
            m.MMDoneReceived();
            return {};
        case OpKind::SetCurPort:
            m.CurPORT = a[0];
            return {};
        case OpKind::SetUseLog:
            m.UseLog = a[0] != 0;
            return {};
        case OpKind::ClearLogStr:
            m.LogStr.clear();
            return {};
        case OpKind::SetChannelMute:
            m.ChannelMute[a[0]][a[1]] = a[2] != 0;
            return {};
        case OpKind::SetCallBackWindow:
            m.CallBackWindowHandle = op.window;
            return {};
        case OpKind::FailOpen:
            FService.FailOpen = static_cast<MMRESULT>(a[0]);
            return {};
        case OpKind::FailShortMsg:
            FService.FailShortMsg = static_cast<MMRESULT>(a[0]);
            return {};
        case OpKind::FailPrepare:
            FService.FailPrepare = static_cast<MMRESULT>(a[0]);
            return {};
        case OpKind::FailLongMsg:
            FService.FailLongMsg = static_cast<MMRESULT>(a[0]);
            return {};
        case OpKind::SetDevices:
            FService.DeviceNames = DeviceLists()[static_cast<std::size_t>(a[0])].names;
            FService.FailingCaps = DeviceLists()[static_cast<std::size_t>(a[0])].failingCaps;
            return {};
        case OpKind::ClearRecords:
            FService.ClearRecords();
            return {};
        case OpKind::Recreate:
            Recreate();
            return {};
        case OpKind::Count:
            break;
        }
    } catch (const EMidiOut& e) {
        return Expect{Outcome::EMidiOut, 0, e.what()};
    } catch (const std::overflow_error& e) {
        return Expect{Outcome::Overflow, 0, e.what()};
    } catch (const std::out_of_range& e) {
        return Expect{Outcome::OutOfRange, 0, e.what()};
    } catch (const std::invalid_argument& e) {
        return Expect{Outcome::InvalidArgument, 0, e.what()};
    } catch (const std::runtime_error& e) {
        return Expect{Outcome::RuntimeError, 0, e.what()};
    } catch (const std::exception& e) {
        return Expect{Outcome::OtherException, 0, e.what()};
    }
    return Expect{Outcome::OtherException, 0, "unknown operation"};
}

Expect MidiOutModelRunner::CallModel(const Op& op) {
    MidiOutModel& m = FModel;
    const int* a = op.arg;
    switch (op.kind) {
    case OpKind::DeviceCount:
        return m.DeviceCount();
    case OpKind::GetDeviceName:
        return m.GetDeviceName(a[0]);
    case OpKind::GetDviceList:
        return m.GetDviceList();
    case OpKind::OpenPort:
        return m.OpenPort(a[0], a[1]);
    case OpKind::Open:
        return m.Open(a[0]);
    case OpKind::ClosePort:
        return m.ClosePort(a[0]);
    case OpKind::Close:
        return m.Close();
    case OpKind::CloseAll:
        return m.CloseAll();
    case OpKind::GetMidiOutHandle:
        return m.GetMidiOutHandle();
    case OpKind::SetMidiOutHandle:
        return m.SetMidiOutHandle(a[0]);
    case OpKind::OutShortMsgPORT:
        return m.OutShortMsgPORT(MessageOf(op), a[4]);
    case OpKind::OutShortMsg:
        return m.OutShortMsg(MessageOf(op));
    case OpKind::OutShortMsgE:
        return m.OutShortMsgE(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2));
    case OpKind::OutShortMsgEPORT:
        return m.OutShortMsgEPORT(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2), a[3]);
    case OpKind::OutShortMsgAllPort:
        return m.OutShortMsgAllPort(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2));
    case OpKind::OutNoteOn:
        return m.OutNoteOn(a[0], a[1], a[2]);
    case OpKind::OutNoteOff:
        return m.OutNoteOff(a[0], a[1], a[2]);
    case OpKind::OutCtrlChg:
        return m.OutCtrlChg(a[0], a[1], a[2]);
    case OpKind::OutProgramChange:
        return m.OutProgramChange(a[0], a[1]);
    case OpKind::OutBend:
        return m.OutBend(a[0], a[1]);
    case OpKind::OutRPN:
        return m.OutRPN(a[0], a[1], a[2], a[3]);
    case OpKind::OutNRPN:
        return m.OutNRPN(a[0], a[1], a[2], a[3]);
    case OpKind::OutAllNoteOff:
        return m.OutAllNoteOff(a[0]);
    case OpKind::OutAllNoteOffPort:
        return m.OutAllNoteOffPort(a[0], a[1]);
    case OpKind::OutResetCtrlPort:
        return m.OutResetCtrlPort(a[0], a[1]);
    case OpKind::Panic:
        return m.Panic();
    case OpKind::MMDoneReceived:
        return m.MMDoneReceived();
    case OpKind::SetCurPort:
        m.CurPORT = a[0];
        return {};
    case OpKind::SetUseLog:
        m.UseLog = a[0] != 0;
        return {};
    case OpKind::ClearLogStr:
        m.LogStr.clear();
        return {};
    case OpKind::SetChannelMute:
        m.ChannelMute[a[0]][a[1]] = a[2] != 0;
        return {};
    case OpKind::SetCallBackWindow:
        m.CallBackWindowHandle = op.window;
        return {};
    case OpKind::FailOpen:
        FServiceModel.FailOpen = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::FailShortMsg:
        FServiceModel.FailShortMsg = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::FailPrepare:
        FServiceModel.FailPrepare = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::FailLongMsg:
        FServiceModel.FailLongMsg = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::SetDevices:
        FServiceModel.DeviceNames = DeviceLists()[static_cast<std::size_t>(a[0])].names;
        FServiceModel.FailingCaps = DeviceLists()[static_cast<std::size_t>(a[0])].failingCaps;
        return {};
    case OpKind::ClearRecords:
        FServiceModel.ClearRecords();
        return {};
    case OpKind::Recreate:
        m.Destroy();
        m.Create();
        return {};
    default:
        break;
    }
    return Expect{Outcome::OtherException, 0, "no model for this operation"};
}

MidiOutModel::LongMsg MidiOutModelRunner::BeginModelLong(const Op& op) {
    const std::uint8_t* data = op.nullData ? nullptr : op.bytes.data();
    switch (op.kind) {
    case OpKind::OutLongMsgPORT:
    case OpKind::OutSysExPORT:
        return FModel.BeginLongMsgPORT(data, op.arg[0], op.arg[1]);
    case OpKind::OutLongMsg:
    case OpKind::OutSysEx:
        return FModel.BeginLongMsg(data, op.arg[0]);
    case OpKind::OutGMReset:
        return FModel.BeginGMReset();
    case OpKind::OutGSReset:
        return FModel.BeginGSReset(op.arg[0]);
    default:
        return FModel.BeginXGReset(op.arg[0]);
    }
}

// Whether the done notice reaches a waiting top-level message, and after how many rounds of
// event handling: none when it comes inside the send, else its own round or an earlier one in
// which another handler reports the message done.
bool MidiOutModelRunner::NoticeComes(const Op& op, int& rounds) {
    rounds = op.delivery == Delivery::InsideSend ? 0 : op.rounds;
    bool comes = op.delivery != Delivery::Never;
    if (op.delivery == Delivery::InsideSend) {
        return true;
    }
    for (const Op& other : op.during) {
        if (other.kind == OpKind::MMDoneReceived && (!comes || other.round < rounds)) {
            comes = true;
            rounds = other.round;
        }
    }
    return comes;
}

void MidiOutModelRunner::RunLong(const Op& op, bool nested, Expect& real, Expect& model) {
    const MidiOutModel::LongMsg started = BeginModelLong(op);
    if (nested) {
        // Refused while another waits; should it go out all the same, its notice never comes.
        real = CallReal(op);
        model = FModel.FinishLongMsg(started, false);
        return;
    }
    FOut->LongMsgTimeout = op.timeout;
    FWait = Wait{true, &op, 0, false};
    real = CallReal(op);
    const int rounds = FWait.round;
    FWait = Wait{};
    int expectedRounds = 0;
    const bool comes = NoticeComes(op, expectedRounds);
    model = FModel.FinishLongMsg(started, comes);
    if (IsDeviceReset(op.kind) && model.outcome == Outcome::Returned) {
        model.value = 0; // the resets drop the send's result
    }
    if (const std::string diff = CompareResults(op, real, model); !diff.empty()) {
        Fail(diff);
    }
    // The wait handles events until the notice is in, and not once more.
    if (started.waiting && comes && rounds != expectedRounds) {
        Fail(std::string(OpName(op.kind)) + " handled events " + std::to_string(rounds) +
             " times while it waited; the notice was in after " + std::to_string(expectedRounds));
    }
}

void MidiOutModelRunner::Note(const Op& op, const Expect& real) {
    const std::string name = OpName(op.kind);
    ++FSeen[name];
    if (real.outcome != Outcome::Returned) {
        ++FSeen[name + ":" + OutcomeName(real.outcome)];
    } else if (OpResultOf(op.kind) == OpResult::Bool) {
        ++FSeen[name + (real.value != 0 ? ":true" : ":false")];
    }
}

void MidiOutModelRunner::Fail(const std::string& what) {
    if (FFailure.empty()) {
        FFailure = what;
    }
}

void MidiOutModelRunner::Execute(const Op& op, bool nested) {
    if (!FFailure.empty()) {
        return;
    }
    Expect real;
    Expect model;
    if (IsLongMessage(op.kind)) {
        RunLong(op, nested, real, model);
    } else {
        real = CallReal(op);
        model = CallModel(op);
    }
    Note(op, real);
    if (!FFailure.empty()) {
        return; // a disagreement inside the wait is the one to report
    }
    const std::string where = nested ? "during the wait, " + Describe(op) + ": " : "";
    std::string diff = CompareResults(op, real, model);
    if (diff.empty()) {
        diff = CompareObject(*FOut, FModel);
    }
    if (diff.empty()) {
        diff = CompareService(FService, FServiceModel);
    }
    if (!diff.empty()) {
        Fail(where + diff);
    }
}

std::string MidiOutModelRunner::Run(int maxSteps) {
    for (FStep = 1; FStep <= maxSteps && FFailure.empty() && !FChoices.Exhausted(); ++FStep) {
        const Op op = FStream.Next();
        FTrace.push_back("step " + std::to_string(FStep) + ": " + Describe(op));
        if (FTrace.size() > 12) {
            FTrace.pop_front();
        }
        Execute(op, false);
        if (FFailure.empty() && AfterStep) {
            AfterStep(FStep, *FOut, FService);
            std::string diff = CompareObject(*FOut, FModel);
            if (diff.empty()) {
                diff = CompareService(FService, FServiceModel);
            }
            if (!diff.empty()) {
                Fail("after the step's own check: " + diff);
            }
        }
    }
    if (FFailure.empty()) {
        FOut.reset();
        FModel.Destroy();
        if (const std::string diff = CompareService(FService, FServiceModel); !diff.empty()) {
            Fail("after destroying the object: " + diff);
        }
    }
    if (FFailure.empty()) {
        return {};
    }
    std::string report = FFailure + "\nlatest operations, oldest first:";
    for (const std::string& line : FTrace) {
        report += "\n  " + line;
    }
    return report;
}
