// The run's pseudo-random numbers: one generator, seeded once per run.
#pragma once

#include <random>

namespace aerolyre {

/// The run's generator, seeded at its first use so that every run draws other numbers.
std::mt19937& RandomGenerator();

/// A uniform integer in 0..bound-1 drawn from generator; bound must be positive.
int RandomBelow(std::mt19937& generator, int bound);

/// A uniform integer in 0..bound-1 from the run's generator; bound must be positive.
int RandomBelow(int bound);

} // namespace aerolyre
