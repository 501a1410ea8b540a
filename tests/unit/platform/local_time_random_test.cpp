/*
 * Checks the local-time helpers and the random sources on values worked out by hand. The time
 * tests go from calendar fields to text and seconds and back, first on a clock set by hand, then
 * on the system clock, where only relations between readings can be checked. The random tests
 * compare seeded sources with each other and read back a scripted queue. Each test builds its own
 * clocks and sources, but the time zone belongs to the whole process, so the test that changes TZ
 * puts it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/LocalTime.h"
#include "platform/Random.h"

using namespace tapete::platform;

TEST(LocalTime, FixedWidthTexts) {
    struct Case {
        LocalDateTime t;
        const char* stamp;
        const char* yearMonth;
    };
    // The year 999 is padded to 0999, so a stamp keeps its 14 characters and a year with month its
    // 6.
    const Case cases[] = {
        {{2024, 3, 5, 7, 8, 9}, "20240305070809", "202403"},
        {{2025, 12, 31, 23, 59, 59}, "20251231235959", "202512"},
        {{999, 1, 1, 0, 0, 0}, "09990101000000", "099901"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLocalTime(c.t, kStampFormat), c.stamp);
        EXPECT_EQ(formatLocalTime(c.t, kYearMonthFormat), c.yearMonth);
        FixedClock clock(c.t);
        EXPECT_EQ(localStamp(clock), c.stamp);
        EXPECT_EQ(localYearMonth(clock), c.yearMonth);
    }
    EXPECT_EQ(formatLocalTime({2024, 3, 5, 17, 8, 9}, "dd/MM/yyyy HH:mm:ss"), "05/03/2024 17:08:09");
}

TEST(LocalTime, FixedClockAdvancesAcrossCalendarBoundaries) {
    FixedClock c({2024, 2, 28, 23, 59, 50});
    c.advance(15);
    EXPECT_EQ(localStamp(c), "20240229000005");  // leap day
    c.set({2025, 12, 31, 23, 59, 59});
    c.advance(1);
    EXPECT_EQ(localStamp(c), "20260101000000");
    c.advance(-1);
    EXPECT_EQ(localStamp(c), "20251231235959");
}

TEST(LocalTime, SystemClockUsesTheLocalZone) {
    const char* old = std::getenv("TZ");
    // The value is copied because a later setenv may invalidate the pointer from getenv; from then
    // on `old` only tells whether TZ was set.
    const std::string saved = old ? old : "";
    // Two zones 14 hours apart cannot show the same hour.
    setenv("TZ", "Etc/GMT+12", 1);
    tzset();
    const auto west = SystemClock{}.localNow();
    setenv("TZ", "Etc/GMT-2", 1);
    tzset();
    const auto east = SystemClock{}.localNow();
    // An empty TZ is not the same as none, so a variable that was absent is removed again.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
    // These zone names carry the POSIX sign: Etc/GMT+12 is 12 hours behind UTC, Etc/GMT-2 two
    // ahead. At 10:00 UTC west reads 22 and east 12, and (22 + 14) % 24 is 12.
    EXPECT_EQ((west.hour + 14) % 24, east.hour);
    const std::string s = formatLocalTime(east, kStampFormat);
    EXPECT_EQ(s.size(), 14u);
}

TEST(LocalTime, InstantStampsCarryTheZoneAndReadBack) {
    struct Case {
        LocalInstant i;
        const char* stamp;
        std::int64_t epoch;
    };
    // The first three rows are one instant: local time less offset is 02:59:44 UTC in each, hence
    // the same epoch.
    const Case cases[] = {
        {{{2025, 3, 14, 3, 59, 44}, 3600}, "2025-03-14T03:59:44+01:00", 1741921184},
        {{{2025, 3, 14, 2, 59, 44}, 0}, "2025-03-14T02:59:44+00:00", 1741921184},
        {{{2025, 3, 13, 21, 29, 44}, -5 * 3600 - 1800}, "2025-03-13T21:29:44-05:30", 1741921184},
        {{{1970, 1, 1, 0, 0, 0}, 0}, "1970-01-01T00:00:00+00:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(instantStamp(c.i), c.stamp);
        EXPECT_EQ(epochSeconds(c.i), c.epoch);
        const auto back = parseInstantStamp(c.stamp);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->local, c.i.local);
        EXPECT_EQ(back->utcOffsetSeconds, c.i.utcOffsetSeconds);
    }
    for (const char* bad : {"", "2025-03-14T03:59:44", "2025-03-14T03:59:44+0100", "2025-02-30T03:59:44+01:00",
                            "2025-03-14T24:00:00+01:00", "2025-03-14 03:59:44+01:00", "2025-03-14T03:59:44+01:00 ",
                            "20250314035944"})
        EXPECT_FALSE(parseInstantStamp(bad)) << bad;
    EXPECT_EQ(parseLocalStamp("20250314035944"), (LocalDateTime{2025, 3, 14, 3, 59, 44}));
    // The last two have the right length, so counting characters is not enough to refuse them.
    for (const char* bad : {"2025031403594", "202503140359440", "20251314035944", "2025031403594x", "-2025031403594"})
        EXPECT_FALSE(parseLocalStamp(bad)) << bad;
}

TEST(LocalTime, AShiftedSystemClockRunsFromTheTimeItWasSetTo) {
    SystemClock reloj;
    const LocalDateTime objetivo{2025, 3, 14, 3, 59, 30};
    reloj.shift(calendarSeconds(objetivo) - calendarSeconds(reloj.localNow()));
    // A second may tick between the two readings.
    const std::int64_t d = calendarSeconds(reloj.localNow()) - calendarSeconds(objetivo);
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 1);
    const LocalInstant i = reloj.instantNow();
    EXPECT_EQ(epochSeconds(i) - calendarSeconds(i.local), -i.utcOffsetSeconds);
}

TEST(Random, SeededSourcesRepeatAndStayInRange) {
    DefaultRandom a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // Each draw from `a` is paired with the same draw from `b`; an unpaired one would put the
        // two streams out of step.
        const int x = a.nextInt(20);
        ASSERT_EQ(x, b.nextInt(20));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 20);
        seen.insert(x);
        const double r = a.nextReal();
        ASSERT_EQ(r, b.nextReal());
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    EXPECT_EQ(seen.size(), 20u);  // every value below the bound comes up
    EXPECT_EQ(a.nextInt(1), 0);
    EXPECT_EQ(a.nextInt(0), 0);
    for (int i = 0; i < 200; ++i) {
        const int v = a.range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
    }
    DefaultRandom c(43);
    DefaultRandom d(42);
    int same = 0;
    // Unrelated streams agree about once in 1000 draws, so 50 draws seldom give even one match.
    for (int i = 0; i < 50; ++i) same += c.nextInt(1000) == d.nextInt(1000);
    EXPECT_LT(same, 5);
}

TEST(Random, ScriptedSourceGivesItsQueue) {
    ScriptedRandom r;
    r.pushInt(7);
    r.pushInt(25);
    r.pushInt(-1);
    r.pushReal(0.25);
    r.pushReal(1.0);  // clamped below 1
    EXPECT_EQ(r.nextInt(10), 7);
    // A value outside the bound wraps round: 25 becomes 25 - 20 = 5, and -1 becomes 19.
    EXPECT_EQ(r.nextInt(20), 5);
    EXPECT_EQ(r.nextInt(20), 19);
    EXPECT_EQ(r.nextInt(20), 0);  // empty
    EXPECT_EQ(r.nextReal(), 0.25);
    EXPECT_LT(r.nextReal(), 1.0);
    EXPECT_EQ(r.nextReal(), 0.0);
}
