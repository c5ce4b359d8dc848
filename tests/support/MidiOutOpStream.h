// A stream of TMidiOut operations drawn from a choice source: arguments in and out of range,
// long messages with their done notice and what other handlers do during the wait, and
// changes to the service. Profiles weight the operations towards one area.
#pragma once

#include "support/ChoiceSource.h"
#include "support/MidiOutOps.h"
#include "support/RecordingServiceModel.h"

#include <initializer_list>

namespace aerolyre {

class MidiOutOpStream {
public:
    enum class Profile { Mixed, ChannelTraffic, PortLifecycle, LongMessages };

    /// service: the devices and handles the arguments are drawn from.
    MidiOutOpStream(ChoiceSource& choices, Profile profile, const RecordingServiceModel& service);

    /// The next operation; nested: one that another handler runs while a long message waits.
    Op Next(bool nested = false);

private:
    OpKind PickKind(bool nested);
    void FillArguments(Op& op);
    void FillLongMessage(Op& op, bool nested);
    int Channel();
    int Data();
    int PortNumber();
    int DeviceId();
    int BendValue();
    int DevNo();
    int Handle();
    int StatusByte();
    MMRESULT ErrorCode();
    std::uintptr_t Window();
    int Pick(std::initializer_list<int> values);

    ChoiceSource& FChoices;
    Profile FProfile;
    const RecordingServiceModel& FService;
};

} // namespace aerolyre
