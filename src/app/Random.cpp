/*
 * Holds the run's one generator and draws bounded integers from it, or from a generator the caller
 * passes in.
 */
#include "app/Random.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace aerolyre {

namespace {

std::mt19937::result_type RunSeed() {
    try {
        std::random_device device;
        return device();
    } catch (const std::exception& error) {
        // Without an entropy source the clock still gives each run its own sequence.
        std::fprintf(stderr, "aerolyre: no random device (%s); seeding from the clock\n",
                     error.what());
        return static_cast<std::mt19937::result_type>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

} // namespace

std::mt19937& RandomGenerator() {
    // Built on the first call, so RunSeed runs once and later calls continue the same sequence.
    static std::mt19937 generator(RunSeed());
    return generator;
}

int RandomBelow(std::mt19937& generator, int bound) {
    if (bound <= 0) {
        throw std::out_of_range("Random bound must be positive, not " + std::to_string(bound));
    }
    // Both ends are included, hence the minus 1: a bound of 6 draws 0 to 5, and a bound of 1 gives
    // 0.
    return std::uniform_int_distribution<int>(0, bound - 1)(generator);
}

int RandomBelow(int bound) {
    return RandomBelow(RandomGenerator(), bound);
}

} // namespace aerolyre
