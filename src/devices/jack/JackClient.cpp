#include "devices/jack/JackClient.h"

#include "base/PlatformLog.h"

namespace aerolyre {

jack_client_t* OpenJackClient(const char* name) {
    jack_status_t status{};
    return jack_client_open(name, JackNoStartServer, &status);
}

jack_client_t* ProbeJackClient(const char* name) {
    const PlatformLog::Capture expected;
    return OpenJackClient(name);
}

void CloseJackClient(jack_client_t* client) {
    if (jack_client_close(client) != 0) {
        PlatformLog::Write(JackLogSource, "closing the client reported an error");
    }
}

std::vector<std::string> JackMidiPortNames(unsigned long flags) {
    std::vector<std::string> names;
    jack_client_t* client = ProbeJackClient("Aerolyre");
    if (client == nullptr) {
        return names;
    }
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port != nullptr; ++port) {
            names.emplace_back(*port);
        }
        jack_free(static_cast<void*>(ports));
    }
    CloseJackClient(client);
    return names;
}

} // namespace aerolyre
