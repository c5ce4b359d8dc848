// MidiRecorder and MidiOutTap: the take on disk after each note end, its times, what a
// SIGKILL at any moment leaves, the bytes a long take writes, its failures (a missing
// directory, a full disk), and what the tap passes on and records.
#include "take/MidiRecorder.h"
#include "midi/MidiOut.h"
#include "support/RecordingMidiOutService.h"
#include "support/TakeFile.h"
#include "take/MidiOutTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace aerolyre {

namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;
using takefile::Bytes;
using takefile::Event;
using takefile::ParseAfterCrash;
using takefile::ParseTake;
using takefile::ReadBytes;
using takefile::ReadTakeFile;
using takefile::Take;

// Half a second per quarter note divided by 960 ticks gives about 520.83 µs per tick, or 1920
// ticks a second. So 10,000 µs is 19.2 ticks and lands on tick 19.
constexpr double MicrosPerTick = 500000.0 / 960.0;
constexpr std::uintptr_t Window = 0x5150;

// Turns a parse error into a test failure and returns an empty take, so the calling test goes on
// and reports its own comparisons too.
Take ReadTake(const fs::path& path) {
    try {
        return ReadTakeFile(path);
    } catch (const std::exception& error) {
        ADD_FAILURE() << path << ": " << error.what();
        return {};
    }
}

// Sorted, because a directory is listed in no fixed order. Every entry counts, so a leftover
// temporary shows up whatever its name.
std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Rounds the absolute time, not the gap since the previous event, which is the precision the tests
// expect of the file.
std::int64_t NearestTick(std::int64_t micros) {
    return std::llround(static_cast<double>(micros) / MicrosPerTick);
}

class MidiRecorderTest : public ::testing::Test {
protected:
    MidiRecorderTest() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string that ends
        // in them.
        std::string name = (fs::temp_directory_path() / "aerolyre-recorder-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            // Thrown because the ASSERT macros return from the function and cannot be used in a
            // constructor.
            throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        }
        dir = name;
    }
    ~MidiRecorderTest() override {
        std::error_code ignored;
        // The overload with an error code does not throw, which a destructor must not do.
        fs::remove_all(dir, ignored);
    }

    // Builds a recorder that reports failures into this fixture and reads its time from now, so no
    // test has to wait for real time. Both callbacks capture this, so the recorder must be gone
    // before the fixture is; the tests hold it in a local variable.
    std::unique_ptr<MidiRecorder> Start(const fs::path& file) {
        return std::make_unique<MidiRecorder>(
            file.string(),
            [this](const std::string& name, const std::string& reason) {
                // The failure callback may run on another thread than the test, so the list is
                // written and read only under the mutex.
                const std::lock_guard lock(mutex);
                failures.push_back(name + ": " + reason);
            },
            [this] { return now; });
    }
    // Sets the time counted from start, not from the previous call, so At(0) goes back to the
    // beginning.
    void At(std::int64_t micros) { now = start + microseconds(micros); }
    void Send(MidiRecorder& recorder, std::int64_t micros, const Bytes& message) {
        At(micros);
        recorder.Record(message);
    }
    std::vector<std::string> Failures() {
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // mutex.
        const std::lock_guard lock(mutex);
        return failures;
    }

    fs::path dir;
    // Far from zero, so a recorder that took the clock's raw value as the time in the take would
    // be hours off.
    const std::chrono::steady_clock::time_point start{std::chrono::hours(5)};
    std::chrono::steady_clock::time_point now = start;
    std::mutex mutex;
    std::vector<std::string> failures;
};

TEST_F(MidiRecorderTest, TimesStayWithinHalfATickOverAnHour) {
    auto recorder = Start(dir / "take.mid");
    std::vector<std::pair<std::int64_t, Bytes>> sent = {{0, {0x90, 0x45, 0x64}}};
    // Dense, uneven moves at the start and near the end of an hour.
    for (std::int64_t base : {std::int64_t{0}, std::int64_t{3'599'000'000}}) {
        for (int i = 1; i <= 5000; ++i) {
            // Successive times differ by 148 µs, or by 71 µs where i % 7 falls back to 0. They
            // always rise and stay below one tick, so several events share a tick.
            const std::int64_t micros = base + i * 137 + (i % 7) * 11;
            sent.push_back({micros, {0xE0, static_cast<std::uint8_t>(i & 0x7F), 0x40}});
        }
    }
    sent.push_back({3'600'000'000, {0x80, 0x45, 0x40}});
    for (const auto& [micros, message] : sent) {
        Send(*recorder, micros, message);
    }
    ASSERT_TRUE(recorder->Finish());
    const Take take = ReadTake(recorder->FileName());
    ASSERT_EQ(take.events.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const Event& event = take.events[i];
        ASSERT_EQ(event.bytes, sent[i].second) << i;
        // Checked against the absolute time. If each gap were rounded by itself, the errors would
        // add up over thousands of events and exceed the 260 µs allowed near the end of the hour.
        ASSERT_LE(std::abs(static_cast<double>(event.tick) * MicrosPerTick -
                           static_cast<double>(sent[i].first)),
                  MicrosPerTick / 2)
            << i;
    }
    // 3600 seconds at 1920 ticks each.
    EXPECT_EQ(take.endTick, 6'912'000);
}

TEST_F(MidiRecorderTest, TheFileIsCompleteAfterEachNoteEnd) {
    auto recorder = Start(dir / "take");
    // The name was given without a suffix, and FileName reports the one really used.
    EXPECT_EQ(recorder->FileName(), (dir / "take.mid").string());
    Send(*recorder, 0, {0x90, 0x3C, 0x64});
    // Sync waits until the recorder's writes are done, so the file can be read right after it
    // without a race.
    ASSERT_TRUE(recorder->Sync());
    EXPECT_TRUE(ReadTake(dir / "take.mid").events.empty()) << "the note has not ended yet";

    Send(*recorder, 100'000, {0xE0, 0x00, 0x48});
    Send(*recorder, 200'000, {0x80, 0x3C, 0x40});
    ASSERT_TRUE(recorder->Sync());
    std::vector<Event> expected = {
        {0, {0x90, 0x3C, 0x64}}, {192, {0xE0, 0x00, 0x48}}, {384, {0x80, 0x3C, 0x40}}};
    Take take = ReadTake(dir / "take.mid");
    EXPECT_EQ(take.events, expected);
    // 200,000 µs is tick 384; the track ends at its last event, with no time added after it.
    EXPECT_EQ(take.endTick, 384);

    // A note that ends while another sounds: the file closes the other at the same tick.
    Send(*recorder, 300'000, {0x90, 0x3E, 0x64});
    Send(*recorder, 350'000, {0x91, 0x40, 0x64});
    // A note-on with velocity 0 ends the note just as a note-off does, and is kept in the file in
    // the form it was played.
    Send(*recorder, 400'000, {0x90, 0x3E, 0x00});
    ASSERT_TRUE(recorder->Sync());
    // The last event was never played: it is the closing note-off for note 0x40 on channel 1,
    // which is still held. It makes the file complete as it stands.
    expected.insert(expected.end(), {{576, {0x90, 0x3E, 0x64}},
                                     {672, {0x91, 0x40, 0x64}},
                                     {768, {0x90, 0x3E, 0x00}},
                                     {768, {0x81, 0x40, 0x00}}});
    take = ReadTake(dir / "take.mid");
    EXPECT_EQ(take.events, expected);
    EXPECT_EQ(take.endTick, 768);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"take.mid"});
    EXPECT_TRUE(Failures().empty());
}

TEST_F(MidiRecorderTest, OnlyWhatEndsASoundingNoteHasTheFileWritten) {
    struct Case {
        const char* name;
        Bytes message;
        bool written;
    };
    // Each message arrives while only note 0x3C sounds on channel 0. What counts is whether it
    // ends that note, so the same kinds of message aimed at a silent note or channel cause no
    // write.
    const std::vector<Case> cases = {
        {"note-off", {0x80, 0x3C, 0x40}, true},
        {"note-on with velocity 0", {0x90, 0x3C, 0x00}, true},
        {"all notes off", {0xB0, 0x7B, 0x00}, true},
        {"all sound off", {0xB0, 0x78, 0x00}, true},
        {"note-off of a silent note", {0x80, 0x3D, 0x40}, false},
        {"all notes off on a silent channel", {0xB1, 0x7B, 0x00}, false},
        {"a controller", {0xB0, 0x07, 0x64}, false},
        {"another note", {0x90, 0x3E, 0x64}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the clock at 10 ms. It must go back before the recorder starts,
        // or the first event would lie before the start of the take.
        At(0);
        // The new recorder replaces the file of the previous case with an empty take; otherwise
        // the cases that expect no events would read the old ones.
        auto recorder = Start(dir / "take.mid");
        Send(*recorder, 0, {0x90, 0x3C, 0x64});
        Send(*recorder, 10'000, c.message);
        ASSERT_TRUE(recorder->Sync());
        const Take take = ReadTake(dir / "take.mid");
        if (c.written) {
            // No closing note-off follows, because the message itself ended the only sounding
            // note.
            EXPECT_EQ(take.events, (std::vector<Event>{{0, {0x90, 0x3C, 0x64}}, {19, c.message}}));
        } else {
            // The file is there and parses as a complete take without events.
            EXPECT_TRUE(take.events.empty());
        }
    }
}

TEST_F(MidiRecorderTest, FinishEndsTheNotesStillSounding) {
    auto recorder = Start(dir / "take.mid");
    Send(*recorder, 0, {0x90, 0x3C, 0x64});
    Send(*recorder, 10'000, {0x93, 0x28, 0x64});
    At(1'000'000);
    ASSERT_TRUE(recorder->Finish());
    // The two held notes get note-offs at the time of Finish, 1,000,000 µs or tick 1920, in
    // channel order.
    const std::vector<Event> expected = {{0, {0x90, 0x3C, 0x64}},
                                         {19, {0x93, 0x28, 0x64}},
                                         {1920, {0x80, 0x3C, 0x00}},
                                         {1920, {0x83, 0x28, 0x00}}};
    const Bytes written = ReadBytes(dir / "take.mid");
    EXPECT_EQ(ParseTake(written).events, expected);
    EXPECT_EQ(ParseTake(written).endTick, 1920);

    // These two are dropped without an error, and the second Finish returns true again while the
    // bytes on disk stay the same.
    Send(*recorder, 2'000'000, {0x90, 0x3C, 0x64});
    Send(*recorder, 2'100'000, {0x80, 0x3C, 0x64});
    EXPECT_TRUE(recorder->Finish());
    EXPECT_EQ(ReadBytes(dir / "take.mid"), written) << "nothing is recorded after Finish";
}

TEST_F(MidiRecorderTest, APauseEndsTheNotesKeepsTheGapAndEndsTheTakeThere) {
    auto recorder = Start(dir / "take.mid");
    Send(*recorder, 0, {0x90, 0x3C, 0x64});
    At(100'000);
    // The pause itself ends the held note, at tick 192, and causes a write, with no note-off from
    // the player.
    recorder->Pause();
    EXPECT_TRUE(recorder->Paused());
    // Written at the pause, with the held note ended there.
    ASSERT_TRUE(recorder->Sync());
    const std::vector<Event> beforeGap = {{0, {0x90, 0x3C, 0x64}}, {192, {0x80, 0x3C, 0x00}}};
    EXPECT_EQ(ReadTake(dir / "take.mid").events, beforeGap);
    Send(*recorder, 200'000, {0x90, 0x3E, 0x64}); // while paused: not in the take

    At(1'000'000);
    // Time keeps running during the pause, so the note at one second lands on tick 1920 and the
    // gap stays audible in the take.
    recorder->Resume();
    Send(*recorder, 1'000'000, {0x90, 0x40, 0x64});
    Send(*recorder, 1'100'000, {0x80, 0x40, 0x00});
    At(1'200'000);
    recorder->Pause();
    At(9'000'000);
    ASSERT_TRUE(recorder->Finish());
    std::vector<Event> whole = beforeGap;
    // The note sent while paused is missing here, and so is a note-off for it: it was not counted
    // as sounding either.
    whole.insert(whole.end(), {{1920, {0x90, 0x40, 0x64}}, {2112, {0x80, 0x40, 0x00}}});
    const Take take = ReadTake(dir / "take.mid");
    EXPECT_EQ(take.events, whole);
    // The second pause at 1.2 s is tick 2304. Finish at 9 s does not extend the take, which would
    // otherwise end with silence up to tick 17280.
    EXPECT_EQ(take.endTick, 2304) << "a take paused to its end ends at the pause";
    EXPECT_TRUE(Failures().empty());
}

TEST_F(MidiRecorderTest, FlushWritesEverythingRecordedSoFar) {
    auto recorder = Start(dir / "take.mid");
    Send(*recorder, 0, {0xC0, 0x4F});
    Send(*recorder, 10'000, {0x90, 0x3C, 0x64});
    // Unlike Sync, which waits for writes that a note end has caused, Flush writes even though no
    // note has ended.
    ASSERT_TRUE(recorder->Flush());
    const Take take = ReadTake(dir / "take.mid");
    // The held note is closed in the file at the tick of the last event, so the flushed take is
    // complete by itself.
    EXPECT_EQ(take.events,
              (std::vector<Event>{
                  {0, {0xC0, 0x4F}}, {19, {0x90, 0x3C, 0x64}}, {19, {0x80, 0x3C, 0x00}}}));
    EXPECT_EQ(take.endTick, 19);
}

TEST_F(MidiRecorderTest, AfterSigkillTheFileHoldsEveryEndedNote) {
    // A child process is needed because SIGKILL cannot be caught: it stops the recorder without
    // any destructor or Finish, as a real crash would.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    // The child leaves only through SIGKILL or _exit. It must not return into the test, where the
    // fixture's destructor would delete the directory that the parent still has to read.
    if (child == 0) {
        auto recorder = Start(dir / "take.mid");
        Send(*recorder, 0, {0x90, 0x3C, 0x64});
        Send(*recorder, 500'000, {0x80, 0x3C, 0x40});
        const bool synced = recorder->Sync();
        // A second note that has not ended when the kill comes; it must not appear in the file.
        Send(*recorder, 600'000, {0x90, 0x3E, 0x64});
        // If Sync failed, the child exits with status 1 instead, and the parent's check for the
        // signal fails.
        if (synced) {
            ::kill(::getpid(), SIGKILL);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child) << std::strerror(errno);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const Take take = ReadTake(dir / "take.mid");
    EXPECT_EQ(take.events,
              (std::vector<Event>{{0, {0x90, 0x3C, 0x64}}, {960, {0x80, 0x3C, 0x40}}}));
    // Also shows that a killed recorder leaves no temporary file beside the take.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"take.mid"});
}

// The bytes this process has handed to write calls so far (wchar in /proc/self/io).
std::uint64_t BytesWrittenByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    // Each line is a name with its colon and a number, so reading them as pairs is enough.
    while (io >> name >> value) {
        if (name == "wchar:") {
            return value;
        }
    }
    ADD_FAILURE() << "no wchar in /proc/self/io";
    return 0;
}

TEST_F(MidiRecorderTest, ALongTakeWritesAboutItsSizeNotItsSizeAtEachNoteEnd) {
    // Taken before the recorder exists, so creating the file counts as well. The counter covers
    // the whole process, hence the difference of two readings.
    const std::uint64_t before = BytesWrittenByThisProcess();
    auto recorder = Start(dir / "take.mid");
    // 50 s of dense playing: a note every 0.5 s, each end's write waited for, and a bend and
    // an expression change every millisecond. Rewriting the take at each of its 100 note ends
    // would write about 50 times its size.
    for (std::int64_t ms = 0; ms < 50'000; ++ms) {
        const auto value = static_cast<std::uint8_t>(ms & 0x7F);
        // Each note starts on a multiple of 500 ms and ends 400 ms later, which makes 100 notes in
        // 50 seconds.
        if (ms % 500 == 0) {
            Send(*recorder, ms * 1000, {0x90, 0x45, 0x64});
        } else if (ms % 500 == 400) {
            Send(*recorder, ms * 1000, {0x80, 0x45, 0x40});
            // Without waiting here, several note ends could share one write, and the cost of each
            // single write would stay hidden.
            ASSERT_TRUE(recorder->Sync());
        }
        Send(*recorder, ms * 1000, {0xE0, value, 0x40});
        Send(*recorder, ms * 1000, {0xB0, 0x0B, value});
    }
    ASSERT_TRUE(recorder->Finish());
    const auto written = static_cast<double>(BytesWrittenByThisProcess() - before);
    const auto size = static_cast<double>(fs::file_size(dir / "take.mid"));
    // The extra half allows for the parts that are written again at each note end, such as the
    // closing note-offs and the end of track.
    EXPECT_LT(written, 1.5 * size) << written << " bytes written for a take of " << size;
    // 50,000 milliseconds with two moves each, plus 100 note-ons and 100 note-offs.
    EXPECT_EQ(ReadTake(dir / "take.mid").events.size(), 100'200u);
}

// The crash test's playing: note n, on channel n % 2, starts at n × 20 ms with a channel
// pressure and bends four times, and the note before it ends 15 ms later, so that each write
// at a note end closes the note still sounding. The pressure's 3 bytes put the events'
// boundaries out of step with the 4-byte note-offs and end of track they are written over.
std::vector<std::pair<std::int64_t, Bytes>> OverlappingNotes(int count) {
    std::vector<std::pair<std::int64_t, Bytes>> playing;
    for (int n = 0; n < count; ++n) {
        const std::int64_t micros = n * 20'000;
        const auto channel = static_cast<std::uint8_t>(n % 2);
        playing.push_back({micros,
                           {static_cast<std::uint8_t>(0x90 | channel),
                            static_cast<std::uint8_t>(60 + n % 12), 0x64}});
        playing.push_back({micros + 1000, {static_cast<std::uint8_t>(0xD0 | channel), 0x40}});
        for (int k = 1; k <= 4; ++k) {
            // The bends come 3, 6, 9 and 12 ms after the note starts, before the previous note's
            // end at 15 ms, so the list is already in time order. The largest data byte is 80,
            // which fits seven bits.
            playing.push_back({micros + k * 3000,
                               {static_cast<std::uint8_t>(0xE0 | channel),
                                static_cast<std::uint8_t>(k * 20), 0x40}});
        }
        if (n > 0) {
            // 0x81 - channel is the note-off status of the other channel, where the previous note
            // plays: 0x81 when this note is on channel 0, 0x80 when it is on channel 1.
            playing.push_back({micros + 15'000,
                               {static_cast<std::uint8_t>(0x81 - channel),
                                static_cast<std::uint8_t>(60 + (n - 1) % 12), 0x40}});
        }
    }
    return playing;
}

// The take a crash left, against what was played: a start of the playing at least acked
// events long, then, with an end of track, the note-offs of the notes sounding there at the
// last event's tick; without one (a crash amid a write), nothing. Returns whether it ends.
bool ExpectStartOfPlaying(const Take& take,
                          const std::vector<std::pair<std::int64_t, Bytes>>& playing,
                          std::size_t acked) {
    std::size_t played = 0;
    // Counts how many events from the beginning match in both tick and bytes. The first difference
    // is where the closing must begin, if the take has one.
    while (played < take.events.size() && played < playing.size() &&
           take.events[played] ==
               Event{NearestTick(playing[played].first), playing[played].second}) {
        ++played;
    }
    // Acknowledged events were on disk before the kill, so fewer matches would mean that a later
    // write damaged them.
    EXPECT_GE(played, acked) << "the take lost events whose write had completed";
    std::vector<Event> closing;
    std::vector<std::pair<int, int>> sounding;
    for (std::size_t i = 0; i < played; ++i) {
        const Bytes& message = playing[i].second;
        const std::pair<int, int> note = {message[0] & 0x0F, message[1]};
        // Every note-on in the playing has velocity 0x64, so the status alone tells a start from
        // an end.
        if ((message[0] & 0xF0) == 0x90) {
            sounding.push_back(note);
        } else if ((message[0] & 0xF0) == 0x80) {
            std::erase(sounding, note);
        }
    }
    const std::int64_t last = played == 0 ? 0 : NearestTick(playing[played - 1].first);
    // Ordered by channel and then by note, the order in which the take closes its sounding notes.
    std::sort(sounding.begin(), sounding.end());
    // A negative end tick means that the file has no end of track. Then closing stays empty and no
    // event may follow the matched ones.
    if (take.endTick >= 0) {
        for (const auto& [channel, note] : sounding) {
            closing.push_back({last,
                               {static_cast<std::uint8_t>(0x80 | channel),
                                static_cast<std::uint8_t>(note), 0x00}});
        }
        EXPECT_EQ(take.endTick, last);
    }
    // Whatever follows the matched events must be exactly the closing, so a torn or stray event
    // fails here.
    const std::vector<Event> rest(take.events.begin() + static_cast<std::ptrdiff_t>(played),
                                  take.events.end());
    EXPECT_EQ(rest, closing) << "after " << played << " events as played";
    return take.endTick >= 0;
}

// Children record the playing, each write waited for at every other note end and then
// acknowledged through a pipe, and are killed at random moments; the file each leaves must
// open and hold every acknowledged note. With AEROLYRE_SMF_CHECK_DIR set, the files and the
// listings of what was played go there too, for tests/smf_check.py to read with mido and
// fluidsynth.
TEST_F(MidiRecorderTest, SigkillAtRandomMomentsLeavesATakeWithEveryWrittenNote) {
    const char* checkDir = std::getenv("AEROLYRE_SMF_CHECK_DIR");
    const std::vector<std::pair<std::int64_t, Bytes>> playing = OverlappingNotes(1500);
    // A new seed on each run varies the moments of the kills. The trace prints it on a failure, so
    // the same delays can be tried again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int whole = 0;
    constexpr int Kills = 10;
    for (int kill = 0; kill < Kills; ++kill) {
        const fs::path file = dir / ("kill-" + std::to_string(kill) + ".mid");
        // The pipe carries the number of events recorded so far, sent only after Sync has
        // confirmed them, so the parent knows what the file must hold.
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0) << std::strerror(errno);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1) << std::strerror(errno);
        if (child == 0) {
            ::close(acks[0]);
            ::alarm(30); // ends it should the parent fail before the kill
            auto recorder = Start(file);
            std::size_t recorded = 0;
            int ends = 0;
            // The first acknowledgement, with count 0, says that the empty take is written. The
            // parent waits for it, so no kill comes before the file exists.
            if (!recorder->Sync() ||
                ::write(acks[1], &recorded, sizeof recorded) != sizeof recorded) {
                ::_exit(1);
            }
            for (const auto& [micros, message] : playing) {
                Send(*recorder, micros, message);
                ++recorded;
                // Only every second note end is waited for and acknowledged. The writes of the
                // others run on while more events are recorded, which gives the kill a chance to
                // fall amid a write.
                if ((message[0] & 0xF0) == 0x80 && ++ends % 2 == 0 && recorder->Sync() &&
                    ::write(acks[1], &recorded, sizeof recorded) != sizeof recorded) {
                    ::_exit(1);
                }
            }
            // A child that has played everything stays alive, so that the signal ends it in every
            // run and the check of its status holds.
            for (;;) {
                ::pause(); // the parent kills it
            }
        }
        ::close(acks[1]);
        std::size_t acked = 0;
        std::size_t value = 0;
        // The empty take is on disk; then a moment within some dozens of writes.
        ASSERT_EQ(::read(acks[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        ::usleep(std::uniform_int_distribution<unsigned>(1000, 40'000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << std::strerror(errno);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // The child is dead and the parent has closed its own write end, so read returns 0 after
        // the last count instead of blocking. The loop leaves the latest one in acked.
        while (::read(acks[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            acked = value;
        }
        ::close(acks[0]);

        SCOPED_TRACE(file.filename().string() + ", " + std::to_string(acked) + " events acked");
        try {
            // ParseAfterCrash is used instead of ParseTake because a file cut off amid a write may
            // lack its end of track.
            whole += ExpectStartOfPlaying(ParseAfterCrash(ReadBytes(file)), playing, acked) ? 1 : 0;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the file does not open: " << error.what();
        }
        if (checkDir != nullptr) {
            // Overwrites, since an earlier run may have left files of the same names in that
            // directory.
            fs::copy_file(file, fs::path(checkDir) / file.filename(),
                          fs::copy_options::overwrite_existing);
            std::ofstream listing(fs::path(checkDir) / file.filename().replace_extension(".txt"));
            // The listing begins with the acknowledged count; each following line holds a time in
            // microseconds and the message bytes in decimal.
            listing << "acked " << acked << '\n';
            for (const auto& [micros, message] : playing) {
                listing << micros;
                for (const std::uint8_t byte : message) {
                    listing << ' ' << int{byte};
                }
                listing << '\n';
            }
            // A stream reports a full or unwritable directory only when flushed, and a cut listing
            // would mislead the script that reads it.
            ASSERT_TRUE(listing.flush()) << "cannot write the listing into " << checkDir;
        }
    }
    std::vector<std::string> expected;
    for (int kill = 0; kill < Kills; ++kill) {
        expected.push_back("kill-" + std::to_string(kill) + ".mid");
    }
    // Names sorts as text. With ten kills the order is the same, but from eleven on "kill-10.mid"
    // would come before "kill-2.mid".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir), expected) << "a temporary was left";
    // Printed and not checked, because it is chance how many kills fall amid a write.
    std::cout << Kills << " kills: " << whole << " whole takes, " << Kills - whole
              << " amid a write, without their closing\n";
}

TEST_F(MidiRecorderTest, AMissingDirectoryIsReportedOnceAndNothingIsLeft) {
    // Only the file's parent directory is missing; the recorder is expected to report that and not
    // to create it.
    const fs::path file = dir / "missing" / "take.mid";
    auto recorder = Start(file);
    EXPECT_FALSE(recorder->Sync());
    // More note ends after the failure give the recorder further reasons to write, yet the list
    // below must still hold a single report.
    for (int note = 0; note < 3; ++note) {
        Send(*recorder, note * 1000, {0x90, 0x3C, 0x64});
        Send(*recorder, note * 1000 + 500, {0x80, 0x3C, 0x40});
    }
    EXPECT_FALSE(recorder->Finish());
    EXPECT_EQ(Failures(), std::vector<std::string>{file.string() + ": " + std::strerror(ENOENT)});
    EXPECT_TRUE(Names(dir).empty());
}

// A small tmpfs mounted for one test; tests run as root.
class SmallTmpfs {
public:
    // A failed mount is kept as text and not thrown, so the test can skip itself where mounting is
    // not allowed.
    explicit SmallTmpfs(fs::path path) : FPath(std::move(path)) {
        fs::create_directory(FPath);
        if (::mount("tmpfs", FPath.c_str(), "tmpfs", 0, "size=64k") != 0) {
            FError = std::strerror(errno);
        }
    }
    ~SmallTmpfs() {
        // Unmounts only what was mounted. MNT_DETACH takes the mount out of the tree even if a
        // file in it is still open, so the fixture can then remove the directory.
        if (FError.empty() && ::umount2(FPath.c_str(), MNT_DETACH) != 0) {
            ADD_FAILURE() << "umount " << FPath << ": " << std::strerror(errno);
        }
    }
    /// Empty when mounted, else the system's reason.
    const std::string& Error() const { return FError; }

private:
    fs::path FPath;
    std::string FError;
};

TEST_F(MidiRecorderTest, AFullDiskKeepsTheLastCompleteFileAndNoTemporary) {
    // Declared before the recorder, so it is unmounted only after the recorder is destroyed.
    const SmallTmpfs small(dir / "small");
    if (!small.Error().empty()) {
        GTEST_SKIP() << "cannot mount a 64 KiB tmpfs for the full disk (" << small.Error()
                     << "): mounting needs root and a sandbox that allows it";
    }
    const fs::path file = dir / "small" / "take.mid";
    auto recorder = Start(file);
    Send(*recorder, 0, {0x90, 0x3C, 0x64});
    Send(*recorder, 1000, {0x80, 0x3C, 0x40});
    ASSERT_TRUE(recorder->Sync());
    // The reference for the end of the test: a complete take with one note, written while there
    // was still room.
    const Bytes complete = ReadBytes(file);

    // About 80 KB of moves: more than the file system holds.
    Send(*recorder, 2000, {0x90, 0x3E, 0x64});
    for (int i = 0; i < 20000; ++i) {
        // A move takes about four bytes in the file, one for the time and three for the message,
        // so 20,000 of them exceed the 64 KiB of the mount.
        Send(*recorder, 3000 + i * 1000, {0xE0, static_cast<std::uint8_t>(i & 0x7F), 0x40});
    }
    // The bends alone cause no write; this note end does, and that write runs out of space.
    Send(*recorder, 30'000'000, {0x80, 0x3E, 0x40});
    EXPECT_FALSE(recorder->Sync());
    // Another note end after the failure, to show that it is not reported a second time.
    Send(*recorder, 31'000'000, {0x90, 0x3E, 0x64});
    Send(*recorder, 32'000'000, {0x80, 0x3E, 0x40});
    EXPECT_FALSE(recorder->Finish());

    EXPECT_EQ(Failures(), std::vector<std::string>{file.string() + ": " + std::strerror(ENOSPC)});
    // Compared byte by byte: the failed write must leave nothing of itself in the file.
    EXPECT_EQ(ReadBytes(file), complete);
    EXPECT_EQ(Names(dir / "small"), std::vector<std::string>{"take.mid"});
}

TEST(MidiRecorderName, MidSuffixIsAddedOnlyToANameWithoutAnySuffix) {
    // Only the last path component counts, so the dot in "dir.mid" is no suffix, and neither is
    // the leading dot of ".hidden". A path without a file name, such as "dir/", is returned
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"take", "take.mid"},
        {"dir/take", "dir/take.mid"},
        {"dir.mid/take", "dir.mid/take.mid"},
        {".hidden", ".hidden.mid"},
        {"take.mid", "take.mid"},
        {"take.MiD", "take.MiD"},
        {"take.midi", "take.midi"},
        {"take.smf", "take.smf"},
        {"dir/", "dir/"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(WithMidSuffix(name), expected) << name;
    }
}

// The user's path: TMidiOut sends through the tap to the service.
class RecordingTapTest : public MidiRecorderTest {
protected:
    // The service's callback only sets a flag. TMidiOut learns of the finished long message later,
    // when it calls the function given to it below, much as a posted window message would arrive.
    RecordingTapTest() {
        svc.DeviceNames = {"Synth A"};
        svc.OnLongMsgDone = [this](std::uintptr_t) { posted = true; };
        out.CallBackWindowHandle = Window;
    }

    // The order of these members matters: tap refers to svc, and out sends through tap and uses
    // posted. Destroyed in reverse, out can still close its port through both.
    RecordingMidiOutService svc;
    MidiOutTap tap{svc};
    bool posted = false;
    TMidiOut out{tap, [this] {
                     // exchange clears the flag as it reads it, so each finished message is passed
                     // on once.
                     if (std::exchange(posted, false)) {
                         out.MMDoneReceived();
                     }
                 }};
};

TEST_F(RecordingTapTest, PassesEverythingOnAndRecordsWhatWasPlayed) {
    auto recorder = Start(dir / "take.mid");
    ASSERT_TRUE(out.OpenPort(0, 0));
    const HMIDIOUT handle = svc.LastHandle();
    tap.SetRecorder(recorder.get());
    EXPECT_EQ(tap.Recorder(), recorder.get());

    out.OutNoteOn(0, 60, 100);
    At(10'000);
    out.OutBend(0, 100);
    // Refused by the device (a synth without audio output): played all the same.
    svc.FailShortMsg = MIDIERR_NOAUDIO;
    // The take gets this controller as B0 0B 5A, while the service's list of accepted messages
    // lacks it.
    out.OutCtrlChg(0, 11, 90);
    svc.FailShortMsg = 0;
    // A handle that names no device plays nothing.
    EXPECT_EQ(tap.ShortMsg(handle + 100, 0x007F3C90), MMSYSERR_INVALHANDLE);
    At(20'000);
    // Sent as a six-byte system exclusive message through the long message path, which the tap
    // must record as well.
    out.OutGMReset();
    At(30'000);
    out.OutNoteOff(0, 60, 0);
    // From here on messages only pass through: note 62 reaches the device but not the take.
    tap.SetRecorder(nullptr);
    out.OutNoteOn(0, 62, 100);
    EXPECT_TRUE(out.ClosePort(0));
    ASSERT_TRUE(recorder->Finish());

    EXPECT_EQ(svc.Hex(handle),
              (std::vector<std::string>{"90 3C 64", "E0 64 40", "80 3C 00", "90 3E 64"}));
    EXPECT_EQ(svc.Devices.at(handle).longMsgs,
              (std::vector<Bytes>{{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}));
    // The last two calls come from ClosePort, which shows that the tap forwards reset and close
    // too.
    const std::vector<std::string> closing(svc.Log.end() - 2, svc.Log.end());
    EXPECT_EQ(closing, (std::vector<std::string>{"reset " + std::to_string(handle),
                                                 "close " + std::to_string(handle)}));
    // Zero means that each header prepared for a long message has been unprepared again.
    EXPECT_EQ(svc.PreparedHeaders, 0);
    const Take take = ReadTake(dir / "take.mid");
    // The times 10, 20 and 30 ms are 19.2, 38.4 and 57.6 ticks, rounded to 19, 38 and 58.
    EXPECT_EQ(take.events, (std::vector<Event>{{0, {0x90, 0x3C, 0x64}},
                                               {19, {0xE0, 0x64, 0x40}},
                                               {19, {0xB0, 0x0B, 0x5A}},
                                               {38, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
                                               {58, {0x80, 0x3C, 0x00}}}));
    // The five events of the take; the message to the unknown handle and the note after the
    // recorder was removed do not count.
    EXPECT_EQ(tap.RecordedCount(), 5u);
}

TEST_F(RecordingTapTest, ALongMessageIsRecordedMessageByMessageAlsoWhenTheDeviceTookPart) {
    auto recorder = Start(dir / "take.mid");
    // Here the recorder is attached before the port is opened, the other way round than in the
    // test above; both orders work.
    tap.SetRecorder(recorder.get());
    HMIDIOUT handle = 0;
    ASSERT_EQ(tap.Open(handle, 0, 0), MMSYSERR_NOERROR);
    // Sends one buffer through the whole life of a header: prepare, send, unprepare. It returns
    // the result of the send alone, which differs between the two calls below.
    const auto send = [&](const Bytes& bytes) {
        MIDIHDR header{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0};
        EXPECT_EQ(tap.PrepareHeader(handle, header), MMSYSERR_NOERROR);
        const MMRESULT result = tap.LongMsg(handle, header);
        EXPECT_EQ(tap.UnprepareHeader(handle, header), MMSYSERR_NOERROR);
        return result;
    };
    // The second pair of data bytes has no status and takes over 0x91. The take holds it as a full
    // message, 91 34 50.
    EXPECT_EQ(send({0x91, 0x30, 0x50, 0x34, 0x50}), MMSYSERR_NOERROR); // running status
    svc.PartialLongMsg = true;
    // The device reports that it took only a part, yet all of the buffer goes into the take.
    EXPECT_EQ(send({0x91, 0x30, 0x00, 0xB1, 0x7B, 0x00}), MIDIERR_PARTIAL);
    svc.PartialLongMsg = false;
    // The whole buffer was played: its all-notes-off ended the notes, and the file is written
    // without Finish.
    ASSERT_TRUE(recorder->Sync());
    EXPECT_EQ(ReadTake(dir / "take.mid").events, (std::vector<Event>{{0, {0x91, 0x30, 0x50}},
                                                                     {0, {0x91, 0x34, 0x50}},
                                                                     {0, {0x91, 0x30, 0x00}},
                                                                     {0, {0xB1, 0x7B, 0x00}}}));
}

// Also the producer for tests/smf_check.py, which reads the take with mido: with
// AEROLYRE_SMF_CHECK_DIR set, the take and the listing of what was recorded go there.
TEST_F(RecordingTapTest, TakeForAnIndependentReader) {
    const char* checkDir = std::getenv("AEROLYRE_SMF_CHECK_DIR");
    // Without the variable the files go into the test's own directory and are deleted with it.
    const fs::path outDir = checkDir != nullptr ? fs::path(checkDir) : dir;
    auto recorder = Start(outDir / "take.mid");
    tap.SetRecorder(recorder.get());
    HMIDIOUT handle = 0;
    ASSERT_EQ(tap.Open(handle, 0, Window), MMSYSERR_NOERROR);

    // Filled by hand beside each call and not read back from the tap, so a message that the tap
    // drops or changes shows in the comparison.
    std::vector<std::pair<std::int64_t, Bytes>> recorded;
    const auto shortMsg = [&](std::int64_t micros, Bytes message) {
        At(micros);
        // Program change and channel pressure have two bytes; the third is padded with 0 for
        // packing. The take must still hold them with two bytes.
        message.resize(3);
        // Packed with the status lowest, so C0 49 becomes 0x0049C0. A failed ASSERT leaves only
        // the lambda, and the test goes on.
        ASSERT_EQ(tap.ShortMsg(handle, message[0] | message[1] << 8 | message[2] << 16),
                  MMSYSERR_NOERROR);
    };
    const auto longMsg = [&](std::int64_t micros, Bytes bytes) {
        At(micros);
        MIDIHDR header{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0};
        ASSERT_EQ(tap.PrepareHeader(handle, header), MMSYSERR_NOERROR);
        ASSERT_EQ(tap.LongMsg(handle, header), MMSYSERR_NOERROR);
        ASSERT_EQ(tap.UnprepareHeader(handle, header), MMSYSERR_NOERROR);
    };
    longMsg(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    recorded.push_back({0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}});
    shortMsg(1000, {0xC0, 0x49});
    recorded.push_back({1000, {0xC0, 0x49}});
    shortMsg(1500, {0xB0, 0x0B, 0x7F});
    recorded.push_back({1500, {0xB0, 0x0B, 0x7F}});
    shortMsg(2000, {0x90, 0x45, 0x64});
    recorded.push_back({2000, {0x90, 0x45, 0x64}});
    for (int i = 1; i <= 600; ++i) { // 8,000 moves a second
        const std::int64_t micros = 2000 + i * 125;
        // The value runs through the low byte and carries into the high byte at each multiple of
        // 128. The last move, 600, is 58 44 at 77 ms, before the note-off at 80 ms.
        const Bytes bend = {0xE0, static_cast<std::uint8_t>(i & 0x7F),
                            static_cast<std::uint8_t>(0x40 + i / 128)};
        shortMsg(micros, bend);
        recorded.push_back({micros, bend});
    }
    shortMsg(80'000, {0x80, 0x45, 0x40});
    recorded.push_back({80'000, {0x80, 0x45, 0x40}});
    longMsg(81'000, {0x91, 0x30, 0x50, 0x34, 0x50});
    // One buffer gives two entries at the same time, the second with its status written out.
    recorded.push_back({81'000, {0x91, 0x30, 0x50}});
    recorded.push_back({81'000, {0x91, 0x34, 0x50}});
    shortMsg(81'300, {0xD1, 0x40});
    recorded.push_back({81'300, {0xD1, 0x40}});
    // The gap of 90 seconds is 172,800 ticks, which needs three bytes as a variable-length time in
    // the file, where the dense moves need one.
    shortMsg(90'081'300, {0x91, 0x30, 0x00}); // after a minute and a half
    recorded.push_back({90'081'300, {0x91, 0x30, 0x00}});
    // Left sounding on purpose, like note 0x34 on channel 1, so that Finish has notes to close on
    // two channels.
    shortMsg(90'100'000, {0x92, 0x50, 0x64});
    recorded.push_back({90'100'000, {0x92, 0x50, 0x64}});
    // About 173,953.49 ticks, just under the half, so a rounding error in the end time would show.
    const std::int64_t finish = 90'600'777;
    At(finish);
    ASSERT_TRUE(recorder->Finish());

    std::ofstream listing(outDir / "take.txt");
    for (const auto& [micros, message] : recorded) {
        listing << micros;
        for (const std::uint8_t byte : message) {
            listing << ' ' << int{byte};
        }
        listing << '\n';
    }
    // The finish time is listed as well, because the closing note-offs and the end of track lie
    // there and appear in no recorded message.
    listing << "finish " << finish << '\n';
    ASSERT_TRUE(listing.flush()) << "cannot write the listing into " << outDir;

    std::vector<Event> expected;
    for (const auto& [micros, message] : recorded) {
        expected.push_back({NearestTick(micros), message});
    }
    // Still sounding at the finish, in channel order.
    expected.push_back({NearestTick(finish), {0x81, 0x34, 0x00}});
    expected.push_back({NearestTick(finish), {0x82, 0x50, 0x00}});
    const Take take = ReadTake(outDir / "take.mid");
    EXPECT_EQ(take.events, expected);
    EXPECT_EQ(take.endTick, NearestTick(finish));
}

} // namespace

} // namespace aerolyre
