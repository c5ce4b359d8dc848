// The writes in place of a take's file, on a model of a file that keeps what a crash would
// leave after every step: the page cache as it stands (SIGKILL), and every mix of sectors
// written out and not yet written out since the last sync (a power cut). Each must read as
// the earlier take, whole or without its closing, or as the new one; a failed write undone
// must give back the earlier file byte for byte.
#include "take/TakeFileWrites.h"

#include "support/TakeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace aerolyre {

namespace {

using std::chrono::microseconds;
using takefile::Bytes;
using takefile::Event;
using takefile::Take;

constexpr std::size_t Sector = 512;

class ModelFile final : public TakeFileAccess {
public:
    explicit ModelFile(Bytes whole) : FCache(whole), FDisk(std::move(whole)) {}

    /// These operations (counted from 0 over all) fail; a write writes half of its bytes.
    void FailAt(std::vector<int> operations) { FFailAt = std::move(operations); }
    int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        const bool fails = Fails();
        if (fails) {
            bytes = bytes.first(bytes.size() / 2);
        }
        if (FCache.size() < offset + bytes.size()) {
            FCache.resize(offset + bytes.size());
        }
        std::copy(bytes.begin(), bytes.end(), FCache.begin() + static_cast<std::ptrdiff_t>(offset));
        AddCrashes();
        return fails ? ENOSPC : 0;
    }
    int Truncate(std::uint64_t size) override {
        if (Fails()) {
            return EIO;
        }
        FCache.resize(size);
        AddCrashes();
        return 0;
    }
    int Sync() override {
        if (Fails()) {
            return EIO;
        }
        FDisk = FCache;
        return 0;
    }

    const Bytes& Cache() const { return FCache; }
    const Bytes& Disk() const { return FDisk; }
    /// Every file a crash could have left so far.
    const std::vector<Bytes>& Crashes() const { return FCrashes; }

private:
    bool Fails() {
        return std::find(FFailAt.begin(), FFailAt.end(), FOperations++) != FFailAt.end();
    }

    // The cache itself, and each mix of the sectors that differ from the disk with either
    // size: what a power cut leaves when only some of them were written out.
    void AddCrashes() {
        FCrashes.push_back(FCache);
        std::vector<std::size_t> differing;
        for (std::size_t at = 0; at < std::max(FCache.size(), FDisk.size()); at += Sector) {
            if (Slice(FCache, at) != Slice(FDisk, at)) {
                differing.push_back(at);
            }
        }
        ASSERT_LE(differing.size(), 12u) << "too many sectors to try every mix";
        for (std::size_t mix = 0; mix < (std::size_t{1} << differing.size()); ++mix) {
            for (const std::size_t size : {FCache.size(), FDisk.size()}) {
                Bytes state = FDisk;
                state.resize(std::max(FCache.size(), FDisk.size()));
                for (std::size_t i = 0; i < differing.size(); ++i) {
                    if ((mix >> i & 1) != 0) {
                        const Bytes written = Slice(FCache, differing[i]);
                        const std::size_t count = std::min(Sector, state.size() - differing[i]);
                        std::copy_n(written.begin(), count,
                                    state.begin() + static_cast<std::ptrdiff_t>(differing[i]));
                    }
                }
                state.resize(size);
                FCrashes.push_back(std::move(state));
            }
        }
    }
    // One sector's bytes, zeros past the end.
    static Bytes Slice(const Bytes& file, std::size_t at) {
        Bytes sector(Sector, 0);
        for (std::size_t i = 0; i < Sector && at + i < file.size(); ++i) {
            sector[i] = file[at + i];
        }
        return sector;
    }

    Bytes FCache;
    Bytes FDisk;
    std::vector<Bytes> FCrashes;
    int FOperations = 0;
    std::vector<int> FFailAt;
};

// One state of a take: its events after the tempo, and the closing after them.
struct Stage {
    Bytes events;
    Bytes closing;
};

Bytes Whole(const Bytes& events, const Bytes& closing) {
    const auto preamble = smf::Preamble(static_cast<std::uint32_t>(events.size() + closing.size()));
    Bytes file(preamble.begin(), preamble.end());
    file.insert(file.end(), events.begin(), events.end());
    file.insert(file.end(), closing.begin(), closing.end());
    return file;
}

WrittenTake Written(const Stage& stage) {
    return {smf::PreambleSize + stage.events.size(), stage.closing};
}

// A take of four stages, each after the one before: notes that sound across the writes, so
// that each closing ends some; enough bends that a write spans sectors; a write whose new end
// comes before the old one (all notes off: one event for two note-offs of the closing); the
// end, whose events close the track themselves.
std::vector<Stage> Stages() {
    smf::TrackEncoder encoder;
    Bytes events;
    encoder.AppendTempo(events);
    std::int64_t micros = 0;
    const auto add = [&](Bytes message) {
        micros += 1000;
        encoder.Append(microseconds(micros), message, events);
    };
    const auto closing = [&](std::vector<Bytes> offs) {
        smf::TrackEncoder copy = encoder;
        Bytes bytes;
        for (const Bytes& off : offs) {
            copy.Append(microseconds{0}, off, bytes);
        }
        copy.AppendEnd(microseconds{0}, bytes);
        return bytes;
    };
    std::vector<Stage> stages;
    stages.push_back({events, closing({})});
    add({0x90, 0x3C, 0x64});
    add({0x90, 0x40, 0x64});
    add({0x90, 0x43, 0x64});
    for (int i = 0; i < 200; ++i) {
        add({0xE0, static_cast<std::uint8_t>(i & 0x7F), 0x40});
    }
    add({0x80, 0x3C, 0x40});
    stages.push_back({events, closing({{0x80, 0x40, 0x00}, {0x80, 0x43, 0x00}})});
    add({0xB0, 0x7B, 0x00});
    stages.push_back({events, closing({})});
    add({0x91, 0x48, 0x64});
    for (int i = 0; i < 300; ++i) {
        add({0xE1, static_cast<std::uint8_t>(i & 0x7F), 0x40});
    }
    add({0x81, 0x48, 0x40});
    encoder.AppendEnd(microseconds(micros + 5000), events);
    stages.push_back({events, {}});
    return stages;
}

// The takes a crash between two stages may leave: the earlier whole, the earlier without its
// closing, the new one whole.
std::vector<Take> Allowed(const Stage& from, const Stage& to) {
    Take bare = takefile::ParseAfterCrash(Whole(from.events, {}));
    return {takefile::ParseTake(Whole(from.events, from.closing)), bare,
            takefile::ParseTake(Whole(to.events, to.closing))};
}

void ExpectEachCrashReadable(const ModelFile& file, const std::vector<Take>& allowed) {
    int failed = 0;
    for (const Bytes& crash : file.Crashes()) {
        try {
            const Take take = takefile::ParseAfterCrash(crash);
            const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const Take& other) {
                return take.events == other.events && take.endTick == other.endTick;
            });
            if (!known && failed++ < 3) {
                ADD_FAILURE() << "a crash leaves a take of " << take.events.size()
                              << " events ending at tick " << take.endTick;
            }
        } catch (const std::exception& error) {
            if (failed++ < 3) {
                ADD_FAILURE() << "a crash leaves a file no reader opens: " << error.what();
            }
        }
    }
}

std::vector<std::span<const std::uint8_t>> NewEvents(const Stage& from, const Stage& to) {
    return {std::span<const std::uint8_t>(to.events).subspan(from.events.size())};
}

TEST(TakeFileWrites, EachStepLeavesTheEarlierOrTheNewTakeForAnyCrash) {
    const std::vector<Stage> stages = Stages();
    ModelFile file(Whole(stages[0].events, stages[0].closing));
    for (std::size_t i = 1; i < stages.size(); ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        ASSERT_EQ(AppendToTake(file, Written(stages[i - 1]), NewEvents(stages[i - 1], stages[i]),
                               stages[i].closing),
                  0);
        const Bytes whole = Whole(stages[i].events, stages[i].closing);
        EXPECT_EQ(file.Cache(), whole);
        EXPECT_EQ(file.Disk(), whole) << "not synced";
    }
    EXPECT_GT(file.Crashes().size(), 100u);
    EXPECT_LT(stages[2].events.size() + stages[2].closing.size(),
              stages[1].events.size() + stages[1].closing.size())
        << "no write ends before the one before it";
    // Each file a crash leaves, against the takes either side of its write.
    for (std::size_t i = 1; i < stages.size(); ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        ModelFile one(Whole(stages[i - 1].events, stages[i - 1].closing));
        ASSERT_EQ(AppendToTake(one, Written(stages[i - 1]), NewEvents(stages[i - 1], stages[i]),
                               stages[i].closing),
                  0);
        ExpectEachCrashReadable(one, Allowed(stages[i - 1], stages[i]));
    }
}

TEST(TakeFileWrites, AFailedWriteIsUndoneByteForByteAndEveryCrashOnTheWayReads) {
    const std::vector<Stage> stages = Stages();
    for (std::size_t i = 1; i < stages.size(); ++i) {
        const Bytes before = Whole(stages[i - 1].events, stages[i - 1].closing);
        const auto append = [&](ModelFile& file) {
            return AppendToTake(file, Written(stages[i - 1]), NewEvents(stages[i - 1], stages[i]),
                                stages[i].closing);
        };
        // A failure at each operation of the write, and then none or one at each operation
        // of its undoing.
        for (int failAt = 0;; ++failAt) {
            SCOPED_TRACE("stage " + std::to_string(i) + ", operation " + std::to_string(failAt));
            ModelFile file(before);
            file.FailAt({failAt});
            const int error = append(file);
            if (error == 0) {
                break; // past the last operation
            }
            EXPECT_TRUE(error == ENOSPC || error == EIO) << error;
            EXPECT_EQ(RestoreTake(file, Written(stages[i - 1])), 0);
            EXPECT_EQ(file.Cache(), before);
            EXPECT_EQ(file.Disk(), before);
            ExpectEachCrashReadable(file, Allowed(stages[i - 1], stages[i]));
            for (int undoFailsAt = failAt + 1;; ++undoFailsAt) {
                SCOPED_TRACE("undoing fails at " + std::to_string(undoFailsAt));
                ModelFile twice(before);
                twice.FailAt({failAt, undoFailsAt});
                ASSERT_NE(append(twice), 0);
                if (RestoreTake(twice, Written(stages[i - 1])) == 0) {
                    break;
                }
                ExpectEachCrashReadable(twice, Allowed(stages[i - 1], stages[i]));
            }
        }
    }
}

} // namespace

} // namespace aerolyre
