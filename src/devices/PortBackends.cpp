/*
 * Builds the two lists of built-in backends anew on each call, ALSA before JACK in both. The
 * caller owns the objects, and the order of the pushes is the order in which ports and sources get
 * listed.
 */
#include "devices/PortBackends.h"

#include "devices/alsa/AlsaMidiInput.h"
#include "devices/alsa/AlsaMidiPorts.h"
#include "devices/jack/JackMidiInput.h"
#include "devices/jack/JackMidiPorts.h"

namespace aerolyre {

std::vector<std::unique_ptr<MidiPortBackend>> MakePortBackends() {
    std::vector<std::unique_ptr<MidiPortBackend>> backends;
    backends.push_back(std::make_unique<AlsaMidiPorts>());
    backends.push_back(std::make_unique<JackMidiPorts>());
    return backends;
}

std::vector<std::unique_ptr<MidiInputBackend>> MakeInputBackends() {
    std::vector<std::unique_ptr<MidiInputBackend>> backends;
    backends.push_back(std::make_unique<AlsaMidiInput>());
    backends.push_back(std::make_unique<JackMidiInput>());
    return backends;
}

} // namespace aerolyre
