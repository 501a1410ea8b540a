/*
 * Draws whole numbers and reals from a seeded engine or from a queue of prepared values, and
 * builds ranges on those two draws.
 */
#include "Random.h"

#include <cmath>

namespace tapete::platform {

std::int32_t RandomSource::range(std::int32_t min, std::int32_t maxExclusive) {
    if (maxExclusive <= min) return min;
    const std::int64_t span = std::int64_t(maxExclusive) - min;
    // A span too wide for nextInt, such as the 4000000000 from -2000000000 to 2000000000, is
    // scaled from a real draw.
    if (span > INT32_MAX) return std::int32_t(min + std::int64_t(nextReal() * double(span)));
    return std::int32_t(min + nextInt(std::int32_t(span)));
}

DefaultRandom::DefaultRandom() {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd()};
    engine_.seed(seq);
}

std::int32_t DefaultRandom::nextInt(std::int32_t bound) {
    if (bound <= 1) return 0;
    // Rejection keeps every value equally likely (no modulo bias), independent of the library.
    const std::uint64_t b = std::uint64_t(bound);
    // limit is a multiple of b; for b = 10 the top 6 values are drawn again.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % b);
    std::uint64_t x;
    do {
        x = engine_();
    } while (x >= limit);
    return std::int32_t(x % b);
}

double DefaultRandom::nextReal() {
    // 53 random bits: exactly representable and always below 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

std::int32_t ScriptedRandom::nextInt(std::int32_t bound) {
    if (ints_.empty() || bound <= 1) {
        // A draw with one possible result still uses up a queued number.
        if (!ints_.empty()) ints_.pop_front();
        return 0;
    }
    std::int32_t v = ints_.front();
    ints_.pop_front();
    v %= bound;
    // -1 with bound 5 gives 4.
    return v < 0 ? v + bound : v;
}

double ScriptedRandom::nextReal() {
    if (reals_.empty()) return 0.0;
    double v = reals_.front();
    reals_.pop_front();
    // The negated test also turns NaN into 0.
    if (!(v >= 0.0) || v >= 1.0) v = v >= 1.0 ? std::nextafter(1.0, 0.0) : 0.0;
    return v;
}

}  // namespace tapete::platform
