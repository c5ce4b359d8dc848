#include "devices/PortBackends.h"

#include "devices/alsa/AlsaMidiPorts.h"
#include "devices/jack/JackMidiPorts.h"

namespace aerolyre {

std::vector<std::unique_ptr<MidiPortBackend>> MakePortBackends() {
    std::vector<std::unique_ptr<MidiPortBackend>> backends;
    backends.push_back(std::make_unique<AlsaMidiPorts>());
    backends.push_back(std::make_unique<JackMidiPorts>());
    return backends;
}

} // namespace aerolyre
