// Drives TMidiOut (over the recording service) and its reference model in lockstep through one
// stream of operations, and reports the first point where they disagree: a result, an
// exception type, a status table, the log, or what the service was asked to do and send.
#pragma once

#include "midi/MidiOut.h"
#include "support/ChoiceSource.h"
#include "support/MidiOutModel.h"
#include "support/MidiOutOpStream.h"
#include "support/MidiOutOps.h"
#include "support/ProbedMidiOut.h"
#include "support/RecordingMidiOutService.h"
#include "support/RecordingServiceModel.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace aerolyre {

class MidiOutModelRunner {
public:
    using Profile = MidiOutOpStream::Profile;

    MidiOutModelRunner(ChoiceSource& choices, Profile profile);
    ~MidiOutModelRunner();
    MidiOutModelRunner(const MidiOutModelRunner&) = delete;
    MidiOutModelRunner& operator=(const MidiOutModelRunner&) = delete;

    /// Runs at most maxSteps operations (fewer when the choices run out), then destroys the
    /// object. Returns "" when TMidiOut and the model agreed throughout, else what differed,
    /// at which step, and the operations that led there.
    std::string Run(int maxSteps);

    /// Called after every step, before the state is compared once more; a test uses it to
    /// break the agreement on purpose.
    std::function<void(int step, ProbedMidiOut& out, RecordingMidiOutService& service)> AfterStep;

    /// How often each operation ran, and how it ended ("OpenPort", "OpenPort:false",
    /// "OutBend:std::overflow_error").
    const std::map<std::string, int>& Seen() const { return FSeen; }

private:
    /// The long message now waiting for its done notice.
    struct Wait {
        bool active = false;
        const Op* op = nullptr;
        int round = 0;
        bool delivered = false;
    };

    void Execute(const Op& op, bool nested);
    Expect CallReal(const Op& op);
    Expect CallModel(const Op& op);
    void RunLong(const Op& op, bool nested, Expect& real, Expect& model);
    MidiOutModel::LongMsg BeginModelLong(const Op& op);
    static bool NoticeComes(const Op& op, int& rounds);
    void ProcessMessages();
    void Deliver();
    void Recreate();
    void SetDevices(int choice);
    void Note(const Op& op, const Expect& real);
    void Fail(const std::string& what);

    ChoiceSource& FChoices;
    RecordingMidiOutService FService;
    RecordingServiceModel FServiceModel;
    MidiOutModel FModel{FServiceModel};
    MidiOutOpStream FStream;
    std::unique_ptr<ProbedMidiOut> FOut;
    Wait FWait;
    int FStep = 0;
    std::string FFailure;
    std::deque<std::string> FTrace;
    std::map<std::string, int> FSeen;
};

} // namespace aerolyre
