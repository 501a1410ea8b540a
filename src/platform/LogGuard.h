#pragma once
// Log lines that outside input cannot forge or flood: a peer's text is quoted, cut and
// escaped before it goes into a line, and a line that repeats is logged once a period
// with a count of the others.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tapete::platform {

// The UTF-8 character at `i` of `s`: its code point and length in bytes; length 0 when the
// bytes there are not UTF-8 (cut, overlong, a surrogate, past U+10FFFF).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view s, std::size_t i);

// `text` between double quotes, at most `max` characters of it ("..." marks a cut).
// Control, format and direction characters, quotes, backslashes and bytes that are not
// UTF-8 come out as escapes, so the text can neither end the line nor pose as another.
std::string forLog(std::string_view text, std::size_t max = 80);

// One kind of line that a peer can make repeat at will (a refusal, say). The first
// `burst` lines of each period are logged; the rest are counted, and the next line after
// the period, or summarise(), says how many were left out.
class RepeatedLine {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RepeatedLine(Clock::duration period = std::chrono::seconds(10), std::size_t burst = 5)
      : period_(period), burst_(burst) {}

  // `key` names the kind of line (never the peer's text); `line` is logged or counted.
  void log(std::string_view key, std::string_view line, Clock::time_point now = Clock::now());
  // Logs the count of every kind whose period is over; true while counts are pending.
  bool summarise(Clock::time_point now = Clock::now());

 private:
  struct Kind {
    Clock::time_point since;
    std::size_t logged = 0;  // in this period
    std::size_t leftOut = 0;
  };
  void report(const std::string& key, Kind& k, Clock::time_point now);

  Clock::duration period_;
  std::size_t burst_;
  std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace tapete::platform
