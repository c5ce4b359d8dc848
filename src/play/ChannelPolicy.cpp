/*
 * Puts two ways of giving out channels behind one interface: a fixed channel with no state of its
 * own, and an MPE zone that delegates to a member allocator.
 */
#include "play/ChannelPolicy.h"

namespace aerolyre {

namespace {

class OneChannelPolicy final : public ChannelPolicy {
public:
    explicit OneChannelPolicy(int channel) : FChannel(channel) {}
    std::vector<int> Channels() const override { return {FChannel}; }
    // Reports no steal even when a note sounds on the channel; ending that note is up to the
    // caller.
    Taken Take() override { return {FChannel, false}; }
    void Free(int) override {}
    // With no second channel for an overlap, the old note must end before its successor starts.
    bool Full() const override { return true; }
    bool OneChannel() const override { return true; }

private:
    int FChannel;
};

class MpeZonePolicy final : public ChannelPolicy {
public:
    std::vector<int> Channels() const override {
        std::vector<int> channels;
        // Starts at the manager, so settings reach it although Take draws from the members.
        for (int c = MpeManagerChannel; c < MpeFirstMemberChannel + MpeMemberCount; ++c) {
            channels.push_back(c);
        }
        return channels;
    }
    Taken Take() override {
        const MpeChannels::Taken taken = FMembers.Take();
        return {taken.channel, taken.stolen};
    }
    void Free(int channel) override { FMembers.Free(channel); }
    bool Full() const override { return FMembers.InUse() >= MpeMemberCount; }
    bool OneChannel() const override { return false; }

private:
    MpeChannels FMembers;
};

} // namespace

std::unique_ptr<ChannelPolicy> MakeOneChannel(int channel) {
    return std::make_unique<OneChannelPolicy>(channel);
}

std::unique_ptr<ChannelPolicy> MakeMpeZone() {
    return std::make_unique<MpeZonePolicy>();
}

} // namespace aerolyre
