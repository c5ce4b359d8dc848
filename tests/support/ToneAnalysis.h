// Measures rendered audio: loudness and the fundamental frequency of a steady tone.
#pragma once

#include <span>

namespace aerolyre {

namespace ToneAnalysis {

/// Root mean square of samples; 0 for none.
double Rms(std::span<const float> samples);

/// Largest absolute sample.
double Peak(std::span<const float> samples);

/// The fundamental of a steady (possibly vibrato) tone, in Hz: the lowest strong peak of the
/// spectrum between 40 Hz and 4 kHz, refined by counting the zero crossings of the signal
/// filtered narrowly around it, which averages vibrato out. 0 when there is no tone.
double Fundamental(std::span<const float> samples, double sampleRate);

/// The MIDI note number (fractional) of a frequency, A4 = 440 Hz = 69.
double MidiNote(double hz);

} // namespace ToneAnalysis

} // namespace aerolyre
