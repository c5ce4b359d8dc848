// The recorder under dense playing: the cost of one Record call, the longest the caller
// waits in Record while an hour-long take (8,000 messages a second, 28.8 million) is written
// in the background at every note end, and the bytes written to the disk over a take against
// the file's size. The clock is the test seam, so an hour of playing runs in seconds to
// minutes.
#include "FixedIterations.h"
#include "take/MidiRecorder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace aerolyre {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t MessagesPerSecond = 8000;
constexpr std::int64_t MicrosPerMessage = 1'000'000 / MessagesPerSecond;
constexpr std::int64_t HourMessages = 3600 * MessagesPerSecond;

// The caller thread's context switches: voluntary ones are waits (a lock, a page read),
// involuntary ones are other threads and programs taking the core.
bool ContextSwitches(long& waits, long& preemptions, benchmark::State& state) {
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) {
        state.SkipWithError(("getrusage: " + std::string(std::strerror(errno))).c_str());
        return false;
    }
    waits = usage.ru_nvcsw;
    preemptions = usage.ru_nivcsw;
    return true;
}

// A directory of its own under the system's temporary directory, removed at the end.
class TakeDirectory {
public:
    TakeDirectory() {
        std::string name = (fs::temp_directory_path() / "aerolyre-recorder-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            FError = std::strerror(errno);
        } else {
            FPath = name;
        }
    }
    ~TakeDirectory() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    const fs::path& Path() const { return FPath; }
    /// Empty when the directory was made, else the system's reason.
    const std::string& Error() const { return FError; }

private:
    fs::path FPath;
    std::string FError;
};

// Dense playing: a note a second, held for 0.9 s, and between them bends and expression in
// turn, every one a new value.
std::uint32_t Message(std::int64_t index) {
    const std::int64_t inSecond = index % MessagesPerSecond;
    if (inSecond == 0) {
        return 0x00644590; // note-on 45h
    }
    if (inSecond == MessagesPerSecond * 9 / 10) {
        return 0x00404580; // note-off 45h: the file is rewritten
    }
    const auto value = static_cast<std::uint32_t>(index & 0x7F);
    return index % 2 == 0 ? 0x004000E0 | value << 8 : 0x00000BB0 | value << 16;
}

class BenchTake {
public:
    explicit BenchTake(const fs::path& file)
        : FRecorder(
              file.string(),
              [this](const std::string&, const std::string& reason) {
                  const std::lock_guard lock(FMutex);
                  FFailure = reason;
              },
              [this] { return FNow; }) {}

    void Record(std::int64_t index) {
        FNow = Clock::time_point(std::chrono::microseconds(index * MicrosPerMessage));
        FRecorder.RecordShort(Message(index));
    }
    MidiRecorder& Recorder() { return FRecorder; }
    std::string Failure() {
        const std::lock_guard lock(FMutex);
        return FFailure;
    }

private:
    Clock::time_point FNow{};
    std::mutex FMutex;
    std::string FFailure;
    MidiRecorder FRecorder; // last: its thread may call back as soon as it starts
};

void BM_RecordShort(benchmark::State& state) {
    const TakeDirectory directory;
    if (!directory.Error().empty()) {
        state.SkipWithError(("cannot make a directory: " + directory.Error()).c_str());
        return;
    }
    BenchTake take(directory.Path() / "take.mid");
    std::int64_t index = 0;
    for (auto _ : state) {
        take.Record(index++);
    }
    // The timing stopped with the loop.
    if (!take.Recorder().Finish()) {
        state.SkipWithError(("the take was not written: " + take.Failure()).c_str());
    }
}
BENCHMARK(BM_RecordShort)->Apply(FixedIterationsFromEnvironment);

// One iteration: the hour, each Record timed on its own. About 4 bytes a message stay in
// memory, 120 MB for the hour.
void BM_RecordHourLongTake(benchmark::State& state) {
    const TakeDirectory directory;
    if (!directory.Error().empty()) {
        state.SkipWithError(("cannot make a directory: " + directory.Error()).c_str());
        return;
    }
    const fs::path file = directory.Path() / "take.mid";
    double worstMicros = 0;
    std::int64_t over100Micros = 0;
    double finishMillis = 0;
    long waits[2] = {};
    long preemptions[2] = {};
    for (auto _ : state) {
        BenchTake take(file);
        if (!ContextSwitches(waits[0], preemptions[0], state)) {
            return;
        }
        for (std::int64_t index = 0; index < HourMessages; ++index) {
            const auto before = Clock::now();
            take.Record(index);
            const auto took = std::chrono::duration<double, std::micro>(Clock::now() - before);
            worstMicros = std::max(worstMicros, took.count());
            over100Micros += took.count() > 100 ? 1 : 0;
        }
        if (!ContextSwitches(waits[1], preemptions[1], state)) {
            return;
        }
        const auto before = Clock::now();
        const bool finished = take.Recorder().Finish();
        finishMillis = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (!finished) {
            state.SkipWithError(("the take was not written: " + take.Failure()).c_str());
            return;
        }
    }
    std::error_code error;
    const auto size = fs::file_size(file, error);
    state.counters["worst_record_us"] = worstMicros;
    state.counters["records_over_100us"] = static_cast<double>(over100Micros);
    state.counters["finish_ms"] = finishMillis;
    state.counters["file_MB"] = error ? 0.0 : static_cast<double>(size) / 1e6;
    state.counters["caller_waits"] = static_cast<double>(waits[1] - waits[0]);
    state.counters["caller_preemptions"] = static_cast<double>(preemptions[1] - preemptions[0]);
    state.counters["messages"] = static_cast<double>(HourMessages);
}
BENCHMARK(BM_RecordHourLongTake)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the process has written so far, from /proc/self/io: wchar counts the bytes handed to
// write calls, write_bytes the pages dirtied for the storage beneath (whole pages, each time
// a page is dirtied again after it was written out).
struct WrittenBytes {
    double handed = 0;
    double storage = 0;
};

bool ReadWrittenBytes(WrittenBytes& bytes, benchmark::State& state) {
    std::ifstream io("/proc/self/io");
    std::string line;
    int found = 0;
    while (std::getline(io, line)) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        fields >> name >> value;
        if (name == "wchar:") {
            bytes.handed = value;
            ++found;
        } else if (name == "write_bytes:") {
            bytes.storage = value;
            ++found;
        }
    }
    if (found != 2) {
        state.SkipWithError("cannot read wchar and write_bytes from /proc/self/io");
        return false;
    }
    return true;
}

// Dense playing as a hand plays it: a note every 0.5 s, held 0.4 s, and a bend and an
// expression change every millisecond. After each note end the caller waits for the write,
// as the writing thread keeps up in real time; the bytes written are what real playing
// writes, for a take of state.range(0) minutes.
void BM_TakeBytesWritten(benchmark::State& state) {
    const TakeDirectory directory;
    if (!directory.Error().empty()) {
        state.SkipWithError(("cannot make a directory: " + directory.Error()).c_str());
        return;
    }
    const fs::path file = directory.Path() / "take.mid";
    const std::int64_t millis = state.range(0) * 60'000;
    WrittenBytes before;
    WrittenBytes after;
    for (auto _ : state) {
        Clock::time_point now{};
        MidiRecorder recorder(
            file.string(), [](const std::string&, const std::string&) {}, [&now] { return now; });
        if (!ReadWrittenBytes(before, state)) {
            return;
        }
        for (std::int64_t ms = 0; ms < millis; ++ms) {
            now = Clock::time_point(std::chrono::milliseconds(ms));
            if (ms % 500 == 0) {
                recorder.RecordShort(0x00644590); // note-on 45h
            } else if (ms % 500 == 400) {
                recorder.RecordShort(0x00404580); // note-off 45h: the file is written
                if (!recorder.Sync()) {
                    state.SkipWithError("a write failed");
                    return;
                }
            }
            const auto value = static_cast<std::uint32_t>(ms & 0x7F);
            recorder.RecordShort(0x004000E0 | value << 8);
            recorder.RecordShort(0x00000BB0 | (0x7F - value) << 16);
        }
        if (!recorder.Finish()) {
            state.SkipWithError("the take was not written");
            return;
        }
        if (!ReadWrittenBytes(after, state)) {
            return;
        }
    }
    std::error_code error;
    const auto size = static_cast<double>(fs::file_size(file, error));
    if (error || size == 0) {
        state.SkipWithError(("no take file: " + error.message()).c_str());
        return;
    }
    state.counters["file_MB"] = size / 1e6;
    state.counters["wchar_MB"] = (after.handed - before.handed) / 1e6;
    state.counters["write_bytes_MB"] = (after.storage - before.storage) / 1e6;
    state.counters["wchar_per_file"] = (after.handed - before.handed) / size;
    state.counters["write_bytes_per_file"] = (after.storage - before.storage) / size;
    state.counters["note_ends"] = static_cast<double>(millis / 500);
}
BENCHMARK(BM_TakeBytesWritten)
    ->Arg(2)
    ->Arg(60)
    ->ArgName("minutes")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

} // namespace aerolyre
