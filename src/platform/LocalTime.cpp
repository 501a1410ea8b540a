/*
 * Reads and moves local time, and turns it into fixed-width texts and back. Date arithmetic goes
 * through the std::chrono calendar types, which know month lengths and leap years, and returns to
 * plain calendar fields. Both parsers pull numbers out with digits and pass them to validDateTime,
 * so a returned value names a real date. instantStamp writes its date part through formatLocalTime
 * and adds the offset itself.
 */
#include "LocalTime.h"

#include <chrono>
#include <ctime>

namespace tapete::platform {

LocalInstant SystemClock::instantNow() const {
    // The shift goes in before the conversion, so the zone offset read below is the one in force
    // at the shifted time.
    const std::time_t now = static_cast<std::time_t>(std::time(nullptr) + shift_);
    std::tm tm{};
    localtime_r(&now, &tm);
    // std::tm counts years from 1900 and months from 0; tm_gmtoff is in seconds, east positive.
    return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec},
            static_cast<int>(tm.tm_gmtoff)};
}

std::int64_t calendarSeconds(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days day{year_month_day{year{t.year}, month{unsigned(t.month)}, std::chrono::day{unsigned(t.day)}}};
    // Every day counts as 86400 seconds, without leap seconds: 1970-01-02 01:00:00 gives 86400 +
    // 3600 = 90000.
    return std::int64_t(day.time_since_epoch().count()) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

void FixedClock::advance(std::int64_t seconds) {
    using namespace std::chrono;
    // Local days carry no zone, so no daylight-saving jump applies and offset_ stays as set.
    const local_days day{year_month_day{year{now_.year}, month{unsigned(now_.month)}, std::chrono::day{unsigned(now_.day)}}};
    local_seconds t = day + hours{now_.hour} + minutes{now_.minute} + std::chrono::seconds{now_.second};
    t += std::chrono::seconds{seconds};
    // floor rounds towards the past, which keeps the time of day non-negative before 1970 too: one
    // second before the epoch is day -1 plus 86399 s, 23:59:59.
    const auto d = floor<days>(t);
    const year_month_day ymd{d};
    const hh_mm_ss<std::chrono::seconds> hms{t - d};
    now_ = {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

namespace {
// The width covers the digits, not the sign, and longer numbers are not cut: -5 at width 2 gives
// "-05".
void appendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (int(digits.size()) < width) out.append(std::size_t(width) - digits.size(), '0');
    out += digits;
}
bool validDateTime(const LocalDateTime& t) {
    using namespace std::chrono;
    const year_month_day ymd{year{t.year}, month{unsigned(t.month)}, day{unsigned(t.day)}};
    // ok() refuses days the month lacks, such as 2025-02-29; the year range fits the four digits
    // of the stamps.
    return t.year >= 1 && t.year <= 9999 && ymd.ok() && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60 && t.second >= 0 && t.second < 60;
}

// `width` decimal digits at `at`; nothing when one is not a digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t width) {
    if (at + width > text.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

std::string instantStamp(const LocalInstant& i) {
    std::string out = formatLocalTime(i.local, "yyyy-MM-ddTHH:mm:ss");
    const int off = i.utcOffsetSeconds;
    out += off < 0 ? '-' : '+';
    // Made positive first, so the sign appears once: -12600 gives '-', then 3 hours and 210 % 60 =
    // 30 minutes, "-03:30". Odd seconds of an offset are dropped.
    const int a = off < 0 ? -off : off;
    appendPadded(out, a / 3600, 2);
    out += ':';
    appendPadded(out, a / 60 % 60, 2);
    return out;
}

std::optional<LocalInstant> parseInstantStamp(std::string_view s) {
    // yyyy-MM-ddTHH:mm:ss+hh:mm
    if (s.size() != 25 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        (s[19] != '+' && s[19] != '-') || s[22] != ':')
        return std::nullopt;
    const auto y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2), h = digits(s, 11, 2),
               mi = digits(s, 14, 2), se = digits(s, 17, 2), oh = digits(s, 20, 2), om = digits(s, 23, 2);
    if (!y || !mo || !d || !h || !mi || !se || !oh || !om || *oh > 18 || *om > 59) return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" gives -(10800 + 1800) = -12600.
    LocalInstant i{{*y, *mo, *d, *h, *mi, *se}, (*oh * 3600 + *om * 60) * (s[19] == '-' ? -1 : 1)};
    if (!validDateTime(i.local)) return std::nullopt;
    return i;
}

std::optional<LocalDateTime> parseLocalStamp(std::string_view s) {
    if (s.size() != 14) return std::nullopt;
    const auto y = digits(s, 0, 4), mo = digits(s, 4, 2), d = digits(s, 6, 2), h = digits(s, 8, 2),
               mi = digits(s, 10, 2), se = digits(s, 12, 2);
    if (!y || !mo || !d || !h || !mi || !se) return std::nullopt;
    LocalDateTime t{*y, *mo, *d, *h, *mi, *se};
    if (!validDateTime(t)) return std::nullopt;
    return t;
}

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
            // Case matters: MM is the month, mm the minute. Near the end substr yields a shorter
            // piece, which matches no field, so a lone 'M' is copied as it stands.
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
