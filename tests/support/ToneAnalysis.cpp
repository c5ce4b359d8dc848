/*
 * Measures level and pitch of a block of samples. Fundamental works in two stages:
 * CoarseFundamental scans a spectrum for the lowest strong peak, then a narrow filter around it
 * isolates that partial so its zero crossings can be timed. A result of 0 from either stage means
 * that no tone was found.
 */
#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace aerolyre {

namespace ToneAnalysis {

double Rms(std::span<const float> samples) {
    if (samples.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double Peak(std::span<const float> samples) {
    double peak = 0.0;
    for (const float sample : samples) {
        peak = std::max(peak, std::abs(static_cast<double>(sample)));
    }
    return peak;
}

namespace {

// Power of one frequency over a block that is already windowed (Goertzel).
double Power(const std::vector<double>& block, double hz, double sampleRate) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / sampleRate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (const double sample : block) {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

double CoarseFundamental(std::span<const float> samples, double sampleRate) {
    const std::size_t n = std::min<std::size_t>(samples.size(), 8192);
    // With one sample the window below would divide by n - 1 = 0.
    if (n < 2) {
        return 0.0;
    }
    std::vector<double> block(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1);
        // The Hann window fades both ends, which keeps leakage from a strong partial from passing
        // as a lower peak.
        block[i] = samples[i] * (0.5 - 0.5 * std::cos(phase));
    }
    constexpr double Low = 40.0;
    constexpr double Step = 2.0;
    std::vector<double> spectrum;
    for (double hz = Low; hz < 4000.0; hz += Step) {
        spectrum.push_back(Power(block, hz, sampleRate));
    }
    const double strongest = *std::max_element(spectrum.begin(), spectrum.end());
    if (strongest <= 0.0) {
        return 0.0;
    }
    for (std::size_t i = 1; i + 1 < spectrum.size(); ++i) {
        // The first peak with a tenth of the strongest power wins, so a louder overtone does not
        // hide the fundamental. Index 200 stands for 40 + 2 * 200 = 440 Hz.
        if (spectrum[i] >= 0.1 * strongest && spectrum[i] >= spectrum[i - 1] &&
            spectrum[i] >= spectrum[i + 1]) {
            return Low + Step * static_cast<double>(i);
        }
    }
    return 0.0;
}

} // namespace

double Fundamental(std::span<const float> samples, double sampleRate) {
    const double coarse = CoarseFundamental(samples, sampleRate);
    if (coarse <= 0.0) {
        return 0.0;
    }
    // Two-pole resonator about 20 Hz wide at the coarse frequency.
    const double r = 1.0 - std::numbers::pi * 20.0 / sampleRate;
    const double a1 = 2.0 * r * std::cos(2.0 * std::numbers::pi * coarse / sampleRate);
    const double a2 = -r * r;
    std::vector<double> y(samples.size(), 0.0);
    for (std::size_t i = 2; i < samples.size(); ++i) {
        // Subtracting the sample two steps back removes any constant offset, which would shift the
        // zero crossings.
        y[i] = (samples[i] - samples[i - 2]) * (1.0 - r) + a1 * y[i - 1] + a2 * y[i - 2];
    }
    // Skip the filter's settling, then time the upward zero crossings.
    const std::size_t start = std::min(y.size(), static_cast<std::size_t>(sampleRate / 10.0));
    double first = -1.0;
    double last = -1.0;
    long crossings = 0;
    for (std::size_t i = start; i + 1 < y.size(); ++i) {
        if (y[i] <= 0.0 && y[i + 1] > 0.0) {
            // Interpolates between the two samples: values -1 and 3 cross a quarter of a step
            // after i.
            const double at = static_cast<double>(i) + (-y[i]) / (y[i + 1] - y[i]);
            if (first < 0.0) {
                first = at;
            }
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first) {
        return 0.0;
    }
    // Crossings enclose one period fewer than their count: 45 of them over 4410 samples at 44100
    // Hz give 44 * 10 = 440 Hz.
    return static_cast<double>(crossings - 1) * sampleRate / (last - first);
}

double MidiNote(double hz) {
    // Twelve notes an octave, so 880 Hz gives 81. For 0 Hz, the no-tone answer of Fundamental, the
    // result is minus infinity.
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

} // namespace ToneAnalysis

} // namespace aerolyre
