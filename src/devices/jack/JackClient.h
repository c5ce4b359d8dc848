// What the JACK output ports and the JACK input share: a client of the running server (never
// one that starts a server), and the MIDI ports the server lists.
#pragma once

#include <jack/jack.h>

#include <string>
#include <vector>

namespace aerolyre {

/// The platform log's name for what comes from JACK.
inline constexpr const char* JackLogSource = "JACK";

/// A client named name of the running server (JACK gives it "name-01" and so on while the
/// name is taken); nullptr when no server runs. An open that fails while a server answers is
/// tried again twice, after a moment each.
jack_client_t* OpenJackClient(const std::string& name);
/// The same, looking for a server that may not run: libjack's complaints about that are
/// expected and kept from the log.
jack_client_t* ProbeJackClient(const std::string& name);
/// A client that only looks at the server (which may not run; quiet as ProbeJackClient),
/// named after base with this process's id and a count, a name that no client had before.
jack_client_t* LookingJackClient(const std::string& base);
/// Closes client; a failure goes to the platform log. Also after the server has gone: libjack
/// still holds the client's resources.
void CloseJackClient(jack_client_t* client);

/// Full names ("client:port") of the running server's MIDI ports with flags
/// (JackPortIsInput: those that can be sent to; JackPortIsOutput: those that can be read);
/// empty when no server runs.
std::vector<std::string> JackMidiPortNames(unsigned long flags);

} // namespace aerolyre
