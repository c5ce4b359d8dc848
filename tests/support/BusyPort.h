// A system port for the service's tests that is busy on command: its device takes messages
// as a port does, or refuses them (MIDIERR_NOTREADY) as a full JACK ring does, while told
// to. The service lists it through its backend as "busy:input", before the virtual port.
#pragma once

#include "devices/MidiPortBackend.h"
#include "devices/SystemMidiOutService.h"

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aerolyre {

class BusyPort {
public:
    static constexpr const char* Name = "busy:input";
    static constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();

    /// How many more messages the device takes before it refuses: 0 refuses every one,
    /// Unlimited none. Safe from any thread.
    void SetRoom(std::size_t messages) { FRoom.store(messages); }
    /// The messages the device took, oldest first, as upper-case hex ("90 48 7F").
    std::vector<std::string> Taken() const;
    /// How many sends it refused.
    std::size_t Refusals() const { return FRefusals.load(); }

    /// Service options whose only system port is this one (and the virtual port, which no
    /// backend here opens).
    static SystemMidiOutService::Options Options(std::shared_ptr<BusyPort> port);

    MMRESULT Send(std::span<const std::uint8_t> message);

private:
    std::atomic<std::size_t> FRoom{Unlimited};
    std::atomic<std::size_t> FRefusals{0};
    mutable std::mutex FMutex;
    std::vector<std::string> FTaken;
};

} // namespace aerolyre
