/*
 * Sends each library message to the innermost capture of the calling thread or, when there is
 * none, to a process-wide record behind a mutex, which prints a line the first time it comes. A
 * capture puts itself on a thread-local pointer when built and restores the former one when
 * destroyed, so captures must end in reverse order, on the thread that made them. Captured lines
 * stay out of the record until Replay passes them through Write again.
 */
#include "base/PlatformLog.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace aerolyre {

namespace {

// Past this many distinct lines, one notice replaces everything further.
constexpr std::size_t MaxDistinctLines = 500;

struct LogState {
    std::mutex mutex;
    std::unordered_set<std::string> seen;
    std::vector<std::string> lines;
    bool silencedNoticeWritten = false;
};

thread_local PlatformLog::Capture* tCapture = nullptr;

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

namespace PlatformLog {

void Write(std::string_view source, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    std::string line;
    line.reserve(source.size() + text.size() + 2);
    line.append(source).append(": ").append(text);

    if (tCapture != nullptr) {
        tCapture->FLines.push_back(std::move(line));
        return;
    }

    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.seen.count(line) != 0) {
        return;
    }
    // Tested after the duplicate check, so a known line at the limit returns without bringing up
    // the notice. The 501st distinct line does bring it up and is not stored, so Lines and
    // Contains do not show it.
    if (state.seen.size() >= MaxDistinctLines) {
        if (!state.silencedNoticeWritten) {
            state.silencedNoticeWritten = true;
            std::fputs("aerolyre: too many distinct library messages; further ones are not shown\n",
                       stderr);
        }
        return;
    }
    state.seen.insert(line);
    state.lines.push_back(line);
    std::fprintf(stderr, "aerolyre: %s\n", line.c_str());
}

std::vector<std::string> Lines() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.lines;
}

bool Contains(std::string_view part) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    for (const std::string& line : state.lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

Capture::Capture() : FOuter(tCapture) {
    tCapture = this;
}

Capture::~Capture() {
    tCapture = FOuter;
}

std::string Capture::Last(std::string_view source) const {
    const std::string prefix = std::string(source) + ": ";
    for (auto line = FLines.rbegin(); line != FLines.rend(); ++line) {
        if (line->rfind(prefix, 0) == 0) {
            return line->substr(prefix.size());
        }
    }
    return {};
}

std::string Capture::First(std::string_view source) const {
    const std::string prefix = std::string(source) + ": ";
    for (const std::string& line : FLines) {
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
    }
    return {};
}

void Capture::Replay() const {
    Capture* const current = tCapture;
    // Without this step out to the enclosing capture, Write would append to FLines while the loop
    // walks it.
    tCapture = FOuter;
    for (const std::string& line : FLines) {
        // The first separator is enough: "a: b: c" splits into "a" and "b: c", and Write joins
        // them into the same line again.
        const std::size_t colon = line.find(": ");
        Write(std::string_view(line).substr(0, colon), std::string_view(line).substr(colon + 2));
    }
    tCapture = current;
}

} // namespace PlatformLog

} // namespace aerolyre
