// Where TMidiOut and its reference model part: an operation's end, the object's state, and
// what the service recorded. Each comparison returns "" when they agree, else the first
// difference in words.
#pragma once

#include "support/MidiOutModel.h"
#include "support/MidiOutOps.h"
#include "support/ProbedMidiOut.h"
#include "support/RecordingMidiOutService.h"
#include "support/RecordingServiceModel.h"

#include <string>

namespace aerolyre {

std::string ShowExpect(const Expect& e);
/// The result and exception type; for a refusing service, the exception's text too.
std::string CompareResults(const Op& op, const Expect& real, const Expect& model);
/// The open flag, handles, done flag, fields, log and the four status tables.
std::string CompareObject(const ProbedMidiOut& real, const MidiOutModel& model);
/// The calls made, the messages sent per handle and in order, and the prepared headers.
std::string CompareService(const RecordingMidiOutService& real, const RecordingServiceModel& model);

} // namespace aerolyre
