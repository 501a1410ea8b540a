#pragma once
// Uniform pseudo-random numbers: whole numbers below an exclusive bound and reals in [0, 1).
// Everything that shuffles or draws takes a RandomSource, so tests can seed or script it.
#include <cstdint>
#include <deque>
#include <random>

namespace tapete::platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A whole number in [0, bound); 0 when bound <= 1.
    virtual std::int32_t nextInt(std::int32_t bound) = 0;
    // A real number in [0, 1).
    virtual double nextReal() = 0;

    // A whole number in [min, maxExclusive); min when the range is empty.
    std::int32_t range(std::int32_t min, std::int32_t maxExclusive);
    // A real number in [min, max).
    double realRange(double min, double max) { return min + (max - min) * nextReal(); }
};

// Mersenne twister; a fixed seed repeats the same numbers on every platform.
class DefaultRandom final : public RandomSource {
public:
    DefaultRandom();  // seeded from std::random_device
    explicit DefaultRandom(std::uint64_t seed) : engine_(seed) {}

    std::int32_t nextInt(std::int32_t bound) override;
    double nextReal() override;

private:
    std::mt19937_64 engine_;
};

// Hands out queued numbers in order (tests); an empty queue gives 0.
class ScriptedRandom final : public RandomSource {
public:
    void pushInt(std::int32_t v) { ints_.push_back(v); }
    void pushReal(double v) { reals_.push_back(v); }

    // Queued whole numbers are reduced below the bound asked for.
    std::int32_t nextInt(std::int32_t bound) override;
    double nextReal() override;

    std::size_t intsLeft() const { return ints_.size(); }
    std::size_t realsLeft() const { return reals_.size(); }

private:
    std::deque<std::int32_t> ints_;
    std::deque<double> reals_;
};

}  // namespace tapete::platform
