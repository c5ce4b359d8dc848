/*
 * Maps the service's result codes to fixed English texts. The lookup is a plain switch over string
 * literals, so its pointers stay valid for the whole run and need no freeing. GetErrorText builds
 * on it: it copies a found text into the caller's string and turns the lookup's nullptr into a
 * result code, and a service that does not override it gets these texts.
 */
#include "midi/MidiOutService.h"

namespace aerolyre {

const char* MidiOutResultText(MMRESULT code) {
    switch (code) {
    case MMSYSERR_NOERROR:
        return "The operation completed successfully.";
    case MMSYSERR_ERROR:
        return "The MIDI output service failed for an unknown reason.";
    case MMSYSERR_BADDEVICEID:
        return "There is no MIDI output device with this id.";
    case MMSYSERR_ALLOCATED:
        return "The MIDI output device is already in use.";
    case MMSYSERR_INVALHANDLE:
        return "The MIDI output device is not open.";
    case MMSYSERR_NODRIVER:
        return "No MIDI output driver is available.";
    case MMSYSERR_NOMEM:
        return "Not enough memory for the MIDI output device.";
    case MMSYSERR_INVALPARAM:
        return "An argument passed to the MIDI output service is invalid.";
    case MIDIERR_UNPREPARED:
        return "The message header has not been prepared.";
    case MIDIERR_STILLPLAYING:
        return "The message is still being sent.";
    case MIDIERR_NOTREADY:
        return "The MIDI output device is busy.";
    case MIDIERR_NODEVICE:
        return "The MIDI port has gone away.";
    case MIDIERR_NOSOUNDFONT:
        return "No General MIDI SoundFont was found for the built-in synth (install "
               "fluid-soundfont-gm).";
    case MIDIERR_NOAUDIO:
        return "The built-in synth found no audio output.";
    case MIDIERR_PARTIAL:
        return "The MIDI output device took only part of the buffer: a message in it failed "
               "after the ones before it had been sent.";
    case MIDIERR_REFUSED:
        return "The MIDI output device did not take some messages while it was busy; those that "
               "end notes were sent once it took messages again.";
    // MMSYSERR_BADERRNUM has no case either, so asking for the text of GetErrorText's own failure
    // ends here and fails again.
    default:
        return nullptr;
    }
}

MMRESULT MidiOutService::GetErrorText(MMRESULT code, std::string& text) {
    const char* found = MidiOutResultText(code);
    // Checked before the assignment, since a std::string must not be assigned a null pointer.
    if (found == nullptr) {
        return MMSYSERR_BADERRNUM;
    }
    text = found;
    return MMSYSERR_NOERROR;
}

} // namespace aerolyre
