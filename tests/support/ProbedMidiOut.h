// TMidiOut with the protected state that tests read and set.
#pragma once

#include "midi/MidiOut.h"

namespace aerolyre {

class ProbedMidiOut : public TMidiOut {
public:
    using TMidiOut::FIsOutDevOpen;
    using TMidiOut::hMIDIOUT2;
    using TMidiOut::LongMsgDone;
    using TMidiOut::TMidiOut;
};

} // namespace aerolyre
