/*
 * Sends on every device opened here end in one shared BusyPort, which records the message as hex
 * or refuses it. Options supplies the backend and the backend opens the devices, each holding a
 * shared pointer to that port, so a test steers and reads them all through its own pointer.
 */
#include "support/BusyPort.h"

namespace aerolyre {

namespace {

class BusyDevice final : public MidiOutDevice {
public:
    explicit BusyDevice(std::shared_ptr<BusyPort> port) : FPort(std::move(port)) {}
    MMRESULT Send(std::span<const std::uint8_t> message) override { return FPort->Send(message); }
    std::uint32_t PeerConnections() override { return 0; }

private:
    std::shared_ptr<BusyPort> FPort;
};

class BusyBackend final : public MidiPortBackend {
public:
    explicit BusyBackend(std::shared_ptr<BusyPort> port) : FPort(std::move(port)) {}
    void PrepareLibrary() override {}
    std::vector<std::string> List() override { return {BusyPort::Name}; }
    MMRESULT Open(const std::string& port, std::unique_ptr<MidiOutDevice>& device) override {
        // For another name, device is left as it was.
        if (port != BusyPort::Name) {
            return MIDIERR_NODEVICE;
        }
        device = std::make_unique<BusyDevice>(FPort);
        return MMSYSERR_NOERROR;
    }

private:
    std::shared_ptr<BusyPort> FPort;
};

} // namespace

MMRESULT BusyPort::Send(std::span<const std::uint8_t> message) {
    std::size_t room = FRoom.load();
    // A failed exchange reloads room, so zero is tested again before each try: with room 1 and two
    // senders, one takes it and the other then sees 0 and is refused. Unlimited is never counted
    // down.
    do {
        if (room == 0) {
            ++FRefusals;
            return MIDIERR_NOTREADY;
        }
    } while (room != Unlimited && !FRoom.compare_exchange_weak(room, room - 1));
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : message) {
        text += text.empty() ? "" : " ";
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    // The text is complete before locking, so the mutex covers only the list that Taken copies.
    const std::lock_guard lock(FMutex);
    FTaken.push_back(std::move(text));
    return MMSYSERR_NOERROR;
}

std::vector<std::string> BusyPort::Taken() const {
    const std::lock_guard lock(FMutex);
    return FTaken;
}

SystemMidiOutService::Options BusyPort::Options(std::shared_ptr<BusyPort> port) {
    SystemMidiOutService::Options options;
    options.backends = [port] {
        std::vector<std::unique_ptr<MidiPortBackend>> backends;
        backends.push_back(std::make_unique<BusyBackend>(port));
        return backends;
    };
    return options;
}

} // namespace aerolyre
