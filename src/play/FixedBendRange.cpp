/*
 * Keeps a note's key while the bend reaches the pitch, else picks the nearest key.
 */
#include "play/FixedBendRange.h"

#include <algorithm>
#include <cmath>

namespace aerolyre {

FixedBendRange::FixedBendRange(int range) : FRange(std::clamp(range, Lowest, Highest)) {}

int FixedBendRange::KeyFor(double pitch, int key) const {
    // With range 2 and key 60, 61.75 keeps 60; 61.8 gives 62.
    if (std::abs(pitch - key) <= FRange - Margin) {
        return key;
    }
    return static_cast<int>(std::clamp(std::floor(pitch + 0.5), 0.0, 127.0));
}

} // namespace aerolyre
