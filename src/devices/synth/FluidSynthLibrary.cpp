/*
 * Opens the FluidSynth shared library at run time and fills one table of function pointers from
 * it. Get runs Load on its first call and keeps the outcome, a table or nullptr, for the rest of
 * the process. The table is handed out only when each listed function was found, so callers test
 * the one pointer and no single function.
 */
#include "devices/synth/FluidSynthLibrary.h"

#include "base/PlatformLog.h"

#include <dlfcn.h>

#include <string>

namespace aerolyre {

namespace {

constexpr const char* LogSource = "FluidSynth";

void LogFluidMessage(int /*level*/, const char* message, void* /*data*/) {
    PlatformLog::Write(LogSource, message != nullptr ? message : "(no text)");
}

std::string LastDlError() {
    // Reading dlerror also clears it, so the text is fetched once and kept.
    const char* text = dlerror();
    return text != nullptr ? text : "unknown reason";
}

const FluidSynthLibrary* Load() {
    // Never closed: the audio threads it starts may outlive any owner here.
    void* handle = dlopen(AEROLYRE_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        PlatformLog::Write(LogSource, "cannot open " + std::string(AEROLYRE_FLUIDSYNTH_SONAME) +
                                          ": " + LastDlError());
        return nullptr;
    }
    static FluidSynthLibrary library;
    bool complete = true;
// A miss does not end the run through the list, so the log names each missing function.
#define AEROLYRE_FLUIDSYNTH_RESOLVE(name)                                                          \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                 \
    if (library.name == nullptr) {                                                                 \
        PlatformLog::Write(LogSource, std::string(AEROLYRE_FLUIDSYNTH_SONAME) + " has no " #name); \
        complete = false;                                                                          \
    }
    AEROLYRE_FLUIDSYNTH_FUNCTIONS(AEROLYRE_FLUIDSYNTH_RESOLVE)
#undef AEROLYRE_FLUIDSYNTH_RESOLVE
    if (!complete) {
        return nullptr;
    }
    // These calls go through the table itself, hence only after the check that it is complete.
    for (const int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
        library.fluid_set_log_function(level, &LogFluidMessage, nullptr);
    }
    // A null handler makes FluidSynth drop the messages of that level.
    for (const int level : {FLUID_INFO, FLUID_DBG}) {
        library.fluid_set_log_function(level, nullptr, nullptr);
    }
    return &library;
}

} // namespace

const FluidSynthLibrary* FluidSynthLibrary::Get() {
    static const FluidSynthLibrary* const library = Load();
    return library;
}

} // namespace aerolyre
