#pragma once
// The device's local date and time, and its fixed-width texts ("yyyyMMddHHmmss", "yyyyMM").
// Components take a Clock so tests can set the time.
#include <cstdint>
#include <string>
#include <string_view>

namespace tapete::platform {

struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime localNow() const = 0;
};

// Wall clock in the device's time zone.
class SystemClock final : public Clock {
public:
    LocalDateTime localNow() const override;
};

// A clock that shows what it was set to (tests).
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {}) : now_(t) {}
    LocalDateTime localNow() const override { return now_; }
    void set(LocalDateTime t) { now_ = t; }
    // Moves on by whole seconds across minutes, hours, days, months and years.
    void advance(std::int64_t seconds);

private:
    LocalDateTime now_;
};

// Pattern letters: yyyy MM dd HH mm ss, each zero-padded to its width; any other
// character is copied. "yyyyMMddHHmmss" gives 14 digits, "yyyyMM" gives 6.
std::string formatLocalTime(const LocalDateTime& t, std::string_view pattern);

inline constexpr std::string_view kStampFormat = "yyyyMMddHHmmss";
inline constexpr std::string_view kYearMonthFormat = "yyyyMM";

inline std::string localStamp(const Clock& c) { return formatLocalTime(c.localNow(), kStampFormat); }
inline std::string localYearMonth(const Clock& c) { return formatLocalTime(c.localNow(), kYearMonthFormat); }

}  // namespace tapete::platform
