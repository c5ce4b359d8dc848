/*
 * Runs one stream of operations on a real TMidiOut and on its model, and stops at the first
 * difference in results, object state or the services beneath. Execute sends plain operations
 * through Dispatch, once for each side, and long messages through RunLong. While the real object
 * waits inside a long message it calls ProcessMessages, which feeds nested operations back into
 * Execute. FWait describes the wait in progress, and FFailure keeps the first difference and ends
 * the run. Plain operations must reach the real object first, because the model's service takes
 * its new handles from the real one.
 */
#include "support/MidiOutModelRunner.h"

#include "support/MidiOutComparison.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace aerolyre {

namespace {

Expect Returned(std::int64_t value) {
    return Expect{Outcome::Returned, value, {}};
}

Expect TextResult(std::string text) {
    return Expect{Outcome::Returned, 0, std::move(text)};
}

// Reads the first four arguments as the message's bytes, so a port that goes with such a message
// sits in arg[4]. The casts keep the low eight bits, which changes nothing for the 0 to 255 the
// stream draws.
TMidiShortMsg MessageOf(const Op& op) {
    return TMidiShortMsg{static_cast<std::uint8_t>(op.arg[0]), static_cast<std::uint8_t>(op.arg[1]),
                         static_cast<std::uint8_t>(op.arg[2]),
                         static_cast<std::uint8_t>(op.arg[3])};
}

std::uint8_t ByteArg(const Op& op, int i) {
    return static_cast<std::uint8_t>(op.arg[i]);
}

// What a call gave back, as the runner compares it: the model already answers with an Expect.
template <typename Call> Expect ExpectOf(Call&& call) {
    using Result = std::invoke_result_t<Call&>;
    // A void call has no value to pass on, so it needs a branch of its own; its result is a
    // default Expect, which reads as Returned with value 0 and no text.
    if constexpr (std::is_void_v<Result>) {
        call();
        return {};
    } else if constexpr (std::is_same_v<Result, Expect>) {
        return call();
    } else if constexpr (std::is_same_v<Result, std::string>) {
        return TextResult(call());
    } else {
        // A bool counts as integral, so true and false are compared as 1 and 0. A call with some
        // other return type stops the build here.
        static_assert(std::is_integral_v<Result>, "a call returns void, Expect, text or a number");
        return Returned(call());
    }
}

// The model runs long messages in two halves around the wait (BeginModelLong), so only the
// real object sends them in one call.
template <typename Target>
concept SendsLongMessages = requires(Target& m, const std::uint8_t* data) {
    // These seven requirements stand or fall together: if one call no longer compiled for the real
    // object, every long-message case in Dispatch would switch to NoModel without a build error.
    m.OutLongMsgPORT(data, 0, 0);
    m.OutLongMsg(data, 0);
    m.OutSysExPORT(data, 0, 0);
    m.OutSysEx(data, 0);
    m.OutGMReset();
    m.OutGSReset(0);
    m.OutXGReset(0);
};

Expect NoModel() {
    return Expect{Outcome::OtherException, 0, "no model for this operation"};
}

// One operation on TMidiOut or on its model, and on the service (or its model) beneath; one
// switch for both so that the two sides cannot drift apart in how they read an Op.
template <typename Target, typename Service, typename Recreate>
Expect Dispatch(Target& m, Service& service, const Op& op, Recreate&& recreate) {
    const int* a = op.arg;
    // The size passed with this pointer comes from the arguments, not from the vector, so a null
    // pointer can go with a positive size, and the size can be shorter than the bytes or negative.
    const std::uint8_t* data = op.nullData ? nullptr : op.bytes.data();
    switch (op.kind) {
    case OpKind::DeviceCount:
        return ExpectOf([&] { return m.DeviceCount(); });
    case OpKind::GetDeviceName:
        return ExpectOf([&] { return m.GetDeviceName(a[0]); });
    case OpKind::GetDviceList:
        return ExpectOf([&] { return m.GetDviceList(); });
    case OpKind::OpenPort:
        return ExpectOf([&] { return m.OpenPort(a[0], a[1]); });
    case OpKind::Open:
        return ExpectOf([&] { return m.Open(a[0]); });
    case OpKind::ClosePort:
        return ExpectOf([&] { return m.ClosePort(a[0]); });
    case OpKind::Close:
        return ExpectOf([&] { return m.Close(); });
    case OpKind::CloseAll:
        return ExpectOf([&] { return m.CloseAll(); });
    case OpKind::GetMidiOutHandle:
        return ExpectOf([&] { return m.GetMidiOutHandle(); });
    case OpKind::SetMidiOutHandle:
        return ExpectOf([&] { return m.SetMidiOutHandle(a[0]); });
    case OpKind::OutShortMsgPORT:
        return ExpectOf([&] { return m.OutShortMsgPORT(MessageOf(op), a[4]); });
    case OpKind::OutShortMsg:
        return ExpectOf([&] { return m.OutShortMsg(MessageOf(op)); });
    case OpKind::OutShortMsgE:
        return ExpectOf(
            [&] { return m.OutShortMsgE(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2)); });
    // The port is in a[3] here, right after the three bytes, but in a[4] for OutShortMsgPORT.
    // FillArguments draws a[3] as a port for this kind alone, so the two places must change
    // together.
    case OpKind::OutShortMsgEPORT:
        return ExpectOf([&] {
            return m.OutShortMsgEPORT(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2), a[3]);
        });
    case OpKind::OutShortMsgAllPort:
        return ExpectOf(
            [&] { return m.OutShortMsgAllPort(ByteArg(op, 0), ByteArg(op, 1), ByteArg(op, 2)); });
    case OpKind::OutNoteOn:
        return ExpectOf([&] { return m.OutNoteOn(a[0], a[1], a[2]); });
    case OpKind::OutNoteOff:
        return ExpectOf([&] { return m.OutNoteOff(a[0], a[1], a[2]); });
    case OpKind::OutCtrlChg:
        return ExpectOf([&] { return m.OutCtrlChg(a[0], a[1], a[2]); });
    case OpKind::OutProgramChange:
        return ExpectOf([&] { return m.OutProgramChange(a[0], a[1]); });
    case OpKind::OutBend:
        return ExpectOf([&] { return m.OutBend(a[0], a[1]); });
    case OpKind::OutRPN:
        return ExpectOf([&] { return m.OutRPN(a[0], a[1], a[2], a[3]); });
    case OpKind::OutNRPN:
        return ExpectOf([&] { return m.OutNRPN(a[0], a[1], a[2], a[3]); });
    case OpKind::OutAllNoteOff:
        return ExpectOf([&] { return m.OutAllNoteOff(a[0]); });
    case OpKind::OutAllNoteOffPort:
        return ExpectOf([&] { return m.OutAllNoteOffPort(a[0], a[1]); });
    case OpKind::OutResetCtrlPort:
        return ExpectOf([&] { return m.OutResetCtrlPort(a[0], a[1]); });
    case OpKind::Panic:
        return ExpectOf([&] { return m.Panic(); });
    case OpKind::OutLongMsgPORT:
        // This has to be if constexpr: the model has no such member, and a plain if would still
        // need the call to compile for it.
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutLongMsgPORT(data, a[0], a[1]); });
        } else {
            return NoModel();
        }
    case OpKind::OutLongMsg:
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutLongMsg(data, a[0]); });
        } else {
            return NoModel();
        }
    case OpKind::OutSysExPORT:
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutSysExPORT(data, a[0], a[1]); });
        } else {
            return NoModel();
        }
    case OpKind::OutSysEx:
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutSysEx(data, a[0]); });
        } else {
            return NoModel();
        }
    case OpKind::OutGMReset:
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutGMReset(); });
        } else {
            return NoModel();
        }
    case OpKind::OutGSReset:
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutGSReset(a[0]); });
        } else {
            return NoModel();
        }
    case OpKind::OutXGReset:
        if constexpr (SendsLongMessages<Target>) {
            return ExpectOf([&] { return m.OutXGReset(a[0]); });
        } else {
            return NoModel();
        }
    case OpKind::MMDoneReceived:
        return ExpectOf([&] { return m.MMDoneReceived(); });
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
        // The indexing relies on FillArguments, which draws a[0] below the port count and a[1]
        // below the channel count.
        m.ChannelMute[a[0]][a[1]] = a[2] != 0;
        return {};
    case OpKind::SetCallBackWindow:
        m.CallBackWindowHandle = op.window;
        return {};
    case OpKind::FailOpen:
        // The code travels as an int and is turned back here without loss: 0xFFFFFFFF is held as
        // -1 and becomes 0xFFFFFFFF again. The failure stays set until a later operation of this
        // kind stores another code.
        service.FailOpen = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::FailShortMsg:
        service.FailShortMsg = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::FailPrepare:
        service.FailPrepare = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::FailLongMsg:
        service.FailLongMsg = static_cast<MMRESULT>(a[0]);
        return {};
    case OpKind::SetDevices:
        service.DeviceNames = DeviceLists()[static_cast<std::size_t>(a[0])].names;
        service.FailingCaps = DeviceLists()[static_cast<std::size_t>(a[0])].failingCaps;
        return {};
    case OpKind::ClearRecords:
        service.ClearRecords();
        return {};
    case OpKind::Recreate:
        recreate();
        return {};
    case OpKind::Count:
        break;
    }
    return Expect{Outcome::OtherException, 0, "unknown operation"};
}

} // namespace

// The order matters: the service hooks and the device list are in place before the real object is
// built on them, and the device list is the first thing drawn from the choices.
MidiOutModelRunner::MidiOutModelRunner(ChoiceSource& choices, Profile profile)
    : FChoices(choices), FStream(choices, profile, FServiceModel) {
    // The model cannot predict a handle, so it asks for the last one the real service gave out.
    // This holds only if the real open has already run when the model opens.
    FServiceModel.NewHandle = [this] { return FService.LastHandle(); };
    FService.OnLongMsgDone = [this](std::uintptr_t) {
        // Only a top-level wait whose notice is planned for the send itself is served here; for
        // the other deliveries ProcessMessages decides, or the notice stays away. The delivered
        // flag keeps a second call from repeating it.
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

// The flag is set before the two calls so that the notice is already marked as given while they
// run. Both sides get it directly, not through Execute, so it is neither counted in FSeen nor
// compared by itself.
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
    // Rounds count from 1. With rounds at 3 and a nested operation in round 2, the first call does
    // nothing, the second runs that operation and the third delivers the notice.
    const int round = ++FWait.round;
    for (const Op& other : waiting.during) {
        if (other.round == round) {
            Execute(other, true);
        }
    }
    // The notice comes after this round's nested operations, so those planned for the last round
    // still meet a waiting object.
    if (waiting.delivery == Delivery::AfterRounds && round == waiting.rounds && !FWait.delivered) {
        Deliver();
    }
}

void MidiOutModelRunner::Recreate() {
    // The old object must be gone before the new one is built, so that its closing calls reach the
    // service first; make_unique alone would construct the new one before the assignment destroyed
    // the old. CallModel keeps the same order with Destroy and Create.
    FOut.reset();
    FOut = std::make_unique<ProbedMidiOut>(FService, [this] { ProcessMessages(); });
}

Expect MidiOutModelRunner::CallReal(const Op& op) {
    try {
        return Dispatch(*FOut, FService, op, [this] { Recreate(); });
    } catch (const EMidiOut& e) {
        return Expect{Outcome::EMidiOut, 0, e.what()};
    } catch (const std::overflow_error& e) {
        // std::overflow_error derives from std::runtime_error, so its handler must stay above that
        // one, or an overflow would be reported as RuntimeError. The handler for std::exception
        // has to stay last for the same reason.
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
}

Expect MidiOutModelRunner::CallModel(const Op& op) {
    return Dispatch(FModel, FServiceModel, op, [this] {
        FModel.Destroy();
        FModel.Create();
    });
}

// The plain and the SysEx calls share one model operation, so any difference between them in the
// real object shows up as a disagreement. The default takes OutXGReset, which relies on callers
// passing long-message kinds only.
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
        // An early MMDoneReceived ends the wait too, and the earliest one counts: with the notice
        // planned for round 3 and such an operation in round 2, rounds becomes 2. If no notice was
        // planned, the first one found is taken whatever its round, as op.rounds then means
        // nothing.
        if (other.kind == OpKind::MMDoneReceived && (!comes || other.round < rounds)) {
            comes = true;
            rounds = other.round;
        }
    }
    return comes;
}

void MidiOutModelRunner::RunLong(const Op& op, bool nested, Expect& real, Expect& model) {
    // The model's first half runs before the real call because nested operations reach both sides
    // during that call, and the model must already be in its waiting state to answer them.
    const MidiOutModel::LongMsg started = BeginModelLong(op);
    if (nested) {
        // Refused while another waits; should it go out all the same, its notice never comes.
        real = CallReal(op);
        model = FModel.FinishLongMsg(started, false);
        return;
    }
    FOut->LongMsgTimeout = op.timeout;
    // FWait keeps a pointer to op, which the caller holds for the whole call. It is filled in
    // before the send, since a notice from inside the send looks at it.
    FWait = Wait{true, &op, 0, false};
    real = CallReal(op);
    // The count has to be read before FWait is reset; the reset then makes ProcessMessages and the
    // done hook ignore calls that come outside a wait.
    const int rounds = FWait.round;
    FWait = Wait{};
    int expectedRounds = 0;
    const bool comes = NoticeComes(op, expectedRounds);
    model = FModel.FinishLongMsg(started, comes);
    if (IsDeviceReset(op.kind) && model.outcome == Outcome::Returned) {
        model.value = 0; // the resets drop the send's result
    }
    // The results are compared before the rounds, because Fail keeps the first text and a wrong
    // result says more than a wrong count. A wait that ran out is not checked for rounds, as their
    // number depends on timing.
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
    // Counts follow the real object's outcome, include nested operations and are taken even for
    // the step that disagrees.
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
    // After a disagreement the two sides no longer share a state, so the nested operations still
    // due in this wait are skipped.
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
    // The narrowest comparison comes first: a result, then the object's state, then the service's
    // records. The later ones run only if the earlier ones agree.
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
        // The operation is recorded before it runs, so the last line of the report is the one that
        // failed. Only the latest 12 are kept.
        FTrace.push_back("step " + std::to_string(FStep) + ": " + Describe(op));
        if (FTrace.size() > 12) {
            FTrace.pop_front();
        }
        Execute(op, false);
        if (FFailure.empty() && AfterStep) {
            // The hook gets only the real object and its service, so whatever it changes there
            // shows up as a difference in the comparison that follows.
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
        // Destroying both sides checks that the ports still open are reset and closed alike. FOut
        // is empty afterwards, so a runner serves for a single Run.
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

} // namespace aerolyre
