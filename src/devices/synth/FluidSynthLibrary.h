// FluidSynth, opened when the built-in synth first opens rather than when the program
// starts: the library brings some forty others with it (codecs, audio servers), and loading
// them all before the window shows would delay it by about as long as Qt takes to start.
#pragma once

#include <fluidsynth.h>

namespace aerolyre {

// The FluidSynth functions the built-in synth calls.
#define AEROLYRE_FLUIDSYNTH_FUNCTIONS(X)                                                           \
    X(fluid_set_log_function)                                                                      \
    X(fluid_is_soundfont)                                                                          \
    X(new_fluid_settings)                                                                          \
    X(delete_fluid_settings)                                                                       \
    X(fluid_settings_setint)                                                                       \
    X(fluid_settings_setnum)                                                                       \
    X(fluid_settings_setstr)                                                                       \
    X(new_fluid_synth)                                                                             \
    X(delete_fluid_synth)                                                                          \
    X(fluid_synth_sfload)                                                                          \
    X(fluid_synth_process)                                                                         \
    X(fluid_synth_noteon)                                                                          \
    X(fluid_synth_noteoff)                                                                         \
    X(fluid_synth_key_pressure)                                                                    \
    X(fluid_synth_cc)                                                                              \
    X(fluid_synth_program_change)                                                                  \
    X(fluid_synth_bank_select)                                                                     \
    X(fluid_synth_get_program)                                                                     \
    X(fluid_synth_set_channel_type)                                                                \
    X(fluid_synth_channel_pressure)                                                                \
    X(fluid_synth_pitch_bend)                                                                      \
    X(fluid_synth_sysex)                                                                           \
    X(fluid_synth_system_reset)                                                                    \
    X(fluid_synth_get_active_voice_count)                                                          \
    X(fluid_synth_add_default_mod)                                                                 \
    X(new_fluid_mod)                                                                               \
    X(delete_fluid_mod)                                                                            \
    X(fluid_mod_set_source1)                                                                       \
    X(fluid_mod_set_source2)                                                                       \
    X(fluid_mod_set_dest)                                                                          \
    X(fluid_mod_set_amount)                                                                        \
    X(new_fluid_audio_driver2)                                                                     \
    X(delete_fluid_audio_driver)

/// The FluidSynth functions, resolved from the shared library, named as in its API.
struct FluidSynthLibrary {
#define AEROLYRE_FLUIDSYNTH_POINTER(name) decltype(&::name) name = nullptr;
    AEROLYRE_FLUIDSYNTH_FUNCTIONS(AEROLYRE_FLUIDSYNTH_POINTER)
#undef AEROLYRE_FLUIDSYNTH_POINTER

    /// Opens the library on the first call, from any thread, and routes its messages to the
    /// platform log. nullptr when it cannot be opened or lacks a function; the reason goes to
    /// the platform log once and later calls return nullptr at once.
    static const FluidSynthLibrary* Get();
};

} // namespace aerolyre
