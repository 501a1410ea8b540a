#pragma once
// The device's local date and time, and its fixed-width texts ("yyyyMMddHHmmss", "yyyyMM").
// Components take a Clock so tests can set the time.
#include <cstdint>
#include <optional>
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

// The local time together with how far it is ahead of UTC: one instant, whatever the zone.
struct LocalInstant {
    LocalDateTime local;
    int utcOffsetSeconds = 0;  // east of UTC positive: +02:00 is 7200
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime localNow() const = 0;
    // The local time now and the zone's offset at that time; UTC unless a clock knows its zone.
    virtual LocalInstant instantNow() const { return {localNow(), 0}; }
};

// Wall clock in the device's time zone. Shifted by whole seconds (the launcher's --local-time),
// it runs on from the time it was set to, with the zone's offset at the shifted time.
class SystemClock final : public Clock {
public:
    LocalDateTime localNow() const override { return instantNow().local; }
    LocalInstant instantNow() const override;
    void shift(std::int64_t seconds) { shift_ = seconds; }

private:
    std::int64_t shift_ = 0;
};

// A clock that shows what it was set to (tests).
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {}, int utcOffsetSeconds = 0) : now_(t), offset_(utcOffsetSeconds) {}
    LocalDateTime localNow() const override { return now_; }
    LocalInstant instantNow() const override { return {now_, offset_}; }
    void set(LocalDateTime t) { now_ = t; }
    void setUtcOffset(int seconds) { offset_ = seconds; }
    // Moves on by whole seconds across minutes, hours, days, months and years.
    void advance(std::int64_t seconds);

private:
    LocalDateTime now_;
    int offset_ = 0;
};

// Seconds from 1970-01-01 00:00:00 to `t`, read as a calendar time (no zone).
std::int64_t calendarSeconds(const LocalDateTime& t);
// The instant as seconds since the epoch (UTC).
inline std::int64_t epochSeconds(const LocalInstant& i) { return calendarSeconds(i.local) - i.utcOffsetSeconds; }
// "2025-03-14T12:50:00+01:00": the local time and its offset, one unambiguous instant.
std::string instantStamp(const LocalInstant& i);
// Reads instantStamp's form back; nothing for any other text.
std::optional<LocalInstant> parseInstantStamp(std::string_view text);
// Reads "yyyyMMddHHmmss" (14 digits, a valid date and time); nothing for any other text.
std::optional<LocalDateTime> parseLocalStamp(std::string_view text);

// Pattern letters: yyyy MM dd HH mm ss, each zero-padded to its width; any other
// character is copied. "yyyyMMddHHmmss" gives 14 digits, "yyyyMM" gives 6.
std::string formatLocalTime(const LocalDateTime& t, std::string_view pattern);

inline constexpr std::string_view kStampFormat = "yyyyMMddHHmmss";
inline constexpr std::string_view kYearMonthFormat = "yyyyMM";

inline std::string localStamp(const Clock& c) { return formatLocalTime(c.localNow(), kStampFormat); }
inline std::string localYearMonth(const Clock& c) { return formatLocalTime(c.localNow(), kYearMonthFormat); }

}  // namespace tapete::platform
