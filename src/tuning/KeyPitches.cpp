/*
 * Turns a key into a pitch in two steps: the key becomes a degree, by the mapping or by distance
 * from key 60, and the degree is split into a period and a place within it for the pitch table.
 */
#include "tuning/KeyPitches.h"

namespace aerolyre {

namespace {

// Without a mapping, key 60 carries degree 0 and each key the next degree.
constexpr int LinearMiddleKey = 60;

} // namespace

KeyPitches::KeyPitches(const Tuning* tuning, const KeyboardMapping* mapping) {
    if (tuning == nullptr) {
        return;
    }
    FPitches.emplace(*tuning, mapping);
    FDegrees = tuning->Size();
    if (mapping != nullptr) {
        FMapping = *mapping;
    }
}

std::optional<double> KeyPitches::Pitch(int key) const {
    if (key < 0 || key > 127) {
        return std::nullopt;
    }
    if (!FPitches) {
        return key;
    }
    std::optional<long long> degree = key - LinearMiddleKey;
    if (FMapping) {
        if (key < FMapping->firstKey || key > FMapping->lastKey) {
            return std::nullopt;
        }
        degree = FMapping->DegreeOf(key);
    }
    if (!degree) {
        return std::nullopt;
    }
    const long long n = FDegrees;
    // Division rounded down, so the place stays within 0 to n - 1: with 12 degrees, key 59 has
    // degree -1, which is period -1 and place 11.
    const long long period = *degree >= 0 ? *degree / n : -((-*degree + n - 1) / n);
    return FPitches->Pitch(static_cast<int>(*degree - period * n), period);
}

} // namespace aerolyre
