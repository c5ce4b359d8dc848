/*
 * Keeps the member channels in two queues, free and in use: Take moves the front of one to the
 * back of the in-use queue, and Free returns a channel to the back of the free one.
 */
#include "play/MpeChannels.h"

#include <algorithm>

namespace aerolyre {

MpeChannels::MpeChannels() {
    Reset();
}

void MpeChannels::Reset() {
    FFree.clear();
    FInUse.clear();
    for (int c = MpeFirstMemberChannel; c < MpeFirstMemberChannel + MpeMemberCount; ++c) {
        FFree.push_back(c);
    }
}

MpeChannels::Taken MpeChannels::Take() {
    Taken taken{0, FFree.empty()};
    // When stealing, the channel moves from front to back of the same queue, becoming the newest.
    std::vector<int>& from = taken.stolen ? FInUse : FFree;
    taken.channel = from.front();
    from.erase(from.begin());
    FInUse.push_back(taken.channel);
    return taken;
}

void MpeChannels::Free(int channel) {
    const auto used = std::find(FInUse.begin(), FInUse.end(), channel);
    if (used == FInUse.end()) {
        return;
    }
    FInUse.erase(used);
    FFree.push_back(channel);
}

} // namespace aerolyre
