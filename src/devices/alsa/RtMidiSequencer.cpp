/*
 * Creates RtMidi objects bound to the ALSA sequencer and lists the ports they can reach. Both open
 * functions run the same template, which first checks that the sequencer is usable, then
 * constructs the object while std::cerr is diverted, and turns the library's exceptions into log
 * lines and a null result.
 */
#include "devices/alsa/RtMidiSequencer.h"

#include "base/PlatformLog.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace aerolyre {

namespace {

constexpr const char* SequencerDevice = "/dev/snd/seq";

// RtMidi prints a failing constructor's text to std::cerr before it throws; this keeps that
// text in the platform log instead.
class CerrCapture {
public:
    CerrCapture() : FOld(std::cerr.rdbuf(FText.rdbuf())) {}
    ~CerrCapture() {
        std::cerr.rdbuf(FOld);
        std::istringstream lines(FText.str());
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) {
                PlatformLog::Write(RtMidiLogSource, line);
            }
        }
    }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;

private:
    // Must stay ahead of FOld: members are initialised in declaration order, and FOld's
    // initialiser already uses this buffer.
    std::ostringstream FText;
    std::streambuf* FOld;
};

// RtMidi can fall back to another API when the requested one is not built in, so this is asked
// before constructing.
bool AlsaCompiledIn() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), RtMidi::LINUX_ALSA) != apis.end();
}

template <typename T> std::unique_ptr<T> OpenSequencer() {
    if (access(SequencerDevice, R_OK | W_OK) != 0 || !AlsaCompiledIn()) {
        return nullptr;
    }
    CerrCapture capture;
    try {
        auto midi = std::make_unique<T>(RtMidi::LINUX_ALSA, AlsaClientName);
        // Set after construction, so a failing constructor still throws. AlsaInput and AlsaOutput
        // later replace this callback with their own.
        midi->setErrorCallback(&LogRtMidiError, nullptr);
        return midi;
    } catch (const RtMidiError& error) {
        PlatformLog::Write(RtMidiLogSource, error.getMessage());
    } catch (const std::exception& error) {
        PlatformLog::Write(RtMidiLogSource, error.what());
    }
    return nullptr;
}

} // namespace

void LogRtMidiError(RtMidiError::Type /*type*/, const std::string& text, void* /*data*/) {
    PlatformLog::Write(RtMidiLogSource, text);
}

std::unique_ptr<RtMidiOut> OpenSequencerOut() {
    return OpenSequencer<RtMidiOut>();
}

std::unique_ptr<RtMidiIn> OpenSequencerIn() {
    return OpenSequencer<RtMidiIn>();
}

std::vector<std::string> SequencerPortNames(RtMidi& midi) {
    std::vector<std::string> names;
    const unsigned int count = midi.getPortCount();
    // A name's place in the result is its RtMidi port number, which callers pass to openPort, so
    // entries must not be skipped or sorted.
    for (unsigned int i = 0; i < count; ++i) {
        names.push_back(midi.getPortName(i));
    }
    return names;
}

} // namespace aerolyre
