/*
 * Reads the local time, moves a fixed time by seconds and writes a time as padded text. All of it
 * works on the same broken-down record, and the formatter scans its pattern once from left to
 * right.
 */
#include "LocalTime.h"

#include <chrono>
#include <ctime>

namespace tapete::platform {

LocalDateTime SystemClock::localNow() const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void FixedClock::advance(std::int64_t seconds) {
    using namespace std::chrono;
    // The calendar types do the carrying: 2024-02-28 23:59:59 plus 2 gives 2024-02-29 00:00:01.
    const local_days day{year_month_day{year{now_.year}, month{unsigned(now_.month)}, std::chrono::day{unsigned(now_.day)}}};
    local_seconds t = day + hours{now_.hour} + minutes{now_.minute} + std::chrono::seconds{now_.second};
    t += std::chrono::seconds{seconds};
    // floor rounds down for times before 1970 too, so the time of day left over is not negative.
    const auto d = floor<days>(t);
    const year_month_day ymd{d};
    const hh_mm_ss<std::chrono::seconds> hms{t - d};
    now_ = {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

namespace {
void appendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    // 33 at width 4 gives "0033"; a number longer than the width is kept whole.
    if (int(digits.size()) < width) out.append(std::size_t(width) - digits.size(), '0');
    out += digits;
}
}  // namespace

std::string formatLocalTime(const LocalDateTime& t, std::string_view pattern) {
    struct Field {
        std::string_view letters;
        int LocalDateTime::*member;
    };
    static constexpr Field fields[] = {
        {"yyyy", &LocalDateTime::year}, {"MM", &LocalDateTime::month},  {"dd", &LocalDateTime::day},
        {"HH", &LocalDateTime::hour},   {"mm", &LocalDateTime::minute}, {"ss", &LocalDateTime::second},
    };
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        bool matched = false;
        for (const auto& f : fields) {
            // Case decides: "MM" is the month, "mm" the minute. A lone "M" is copied.
            if (pattern.substr(i, f.letters.size()) == f.letters) {
                appendPadded(out, t.*f.member, int(f.letters.size()));
                i += f.letters.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += pattern[i++];
    }
    return out;
}

}  // namespace tapete::platform
