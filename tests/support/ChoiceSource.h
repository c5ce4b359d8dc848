// Where a stream of operations takes its choices from: a seeded generator in the model-based
// test, the input bytes in a fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace aerolyre {

class ChoiceSource {
public:
    virtual ~ChoiceSource() = default;
    /// A number from 0 to n-1; n > 0.
    virtual std::uint32_t Below(std::uint32_t n) = 0;
    /// Any 32-bit pattern.
    virtual std::uint32_t Bits() = 0;
    /// True when no choices are left and the stream should end.
    virtual bool Exhausted() const = 0;
};

/// Choices from a seeded generator: the same seed gives the same stream.
class RandomChoices : public ChoiceSource {
public:
    explicit RandomChoices(std::uint32_t seed) : FEngine(seed) {}
    std::uint32_t Below(std::uint32_t n) override {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(FEngine);
    }
    std::uint32_t Bits() override { return static_cast<std::uint32_t>(FEngine()); }
    bool Exhausted() const override { return false; }

private:
    std::mt19937 FEngine;
};

/// Choices read from bytes, as a fuzzer supplies them; zeros once they run out.
class ByteChoices : public ChoiceSource {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    std::uint32_t Below(std::uint32_t n) override { return (n <= 256 ? Take(1) : Take(4)) % n; }
    std::uint32_t Bits() override { return Take(4); }
    bool Exhausted() const override { return FPos >= FSize; }

private:
    std::uint32_t Take(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value <<= 8;
            if (FPos < FSize) {
                value |= FData[FPos++];
            }
        }
        return value;
    }

    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

} // namespace aerolyre
