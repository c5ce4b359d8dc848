/*
 * Builds the list of shipped tunings by finding the folder, collecting its .scl files and reading
 * each one for its name. Problems go to the log and cost only the entries concerned, so callers
 * get a list, perhaps an empty one, and no error to handle.
 */
#include "tuning/ShippedTunings.h"

#include "base/BesideProgram.h"
#include "base/PlatformLog.h"
#include "tuning/Tuning.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace aerolyre {

std::string ShippedTuningFolder() {
    return BesideProgram(AEROLYRE_TUNINGS_FROM_PROGRAM, "tunings");
}

std::vector<ShippedTuning> ListShippedTunings(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms do not throw for a folder that cannot be read; files found before a
    // failure are still read below.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == ".scl") {
            files.push_back(entry->path());
        }
    }
    if (error) {
        PlatformLog::Write("tunings",
                           "cannot list the tunings in " + folder + ": " + error.message());
    }
    // A directory is listed in no particular order; sorting keeps the list the same from run to
    // run.
    std::sort(files.begin(), files.end());
    std::vector<ShippedTuning> tunings;
    for (const std::filesystem::path& file : files) {
        const ReadResult<Tuning> read = ReadTuning(file.string());
        if (!read.value) {
            PlatformLog::Write("tunings", read.error);
            continue;
        }
        const std::string& description = read.value->description;
        tunings.push_back(
            {file.string(), description.empty() ? file.filename().string() : description});
    }
    return tunings;
}

const std::vector<ShippedTuning>& ShippedTunings() {
    // Initialised on the first call, once even with several threads; later changes to the folder
    // are not seen.
    static const std::vector<ShippedTuning> tunings = [] {
        const std::string folder = ShippedTuningFolder();
        return folder.empty() ? std::vector<ShippedTuning>{} : ListShippedTunings(folder);
    }();
    return tunings;
}

} // namespace aerolyre
