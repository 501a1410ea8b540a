/*
 * Makes outside text fit for a log line and limits how often a kind of line repeats. forLog walks
 * the text with decodeUtf8 and escapes what is hidden or malformed. RepeatedLine keeps a period
 * per key, counts the lines beyond the burst and reports them through logLine.
 */
#include "LogGuard.h"

#include <cstdio>

#include "Log.h"

namespace tapete::platform {
namespace {

// Characters that change how a line reads without showing themselves.
bool hidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

std::pair<char32_t, std::size_t> decodeUtf8(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's top bits give the length; 0 marks a byte that cannot start a character. `i`
  // must lie inside `s`.
  const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {0, 0};
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) return {0, 0};
    // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, U+00E9.
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  // A value below the least for its length is overlong: C0 80 decodes to 0, under 0x80, and is
  // refused.
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, n};
}

std::string forLog(std::string_view text, std::size_t max) {
  std::string out = "\"";
  std::size_t shown = 0;
  char esc[16];
  for (std::size_t i = 0; i < text.size();) {
    // Checked only while text remains, so exactly `max` characters get no "...". An escape counts
    // as one character.
    if (shown == max) {
      out += "...";
      break;
    }
    ++shown;
    auto [cp, n] = decodeUtf8(text, i);
    if (n == 0) {
      std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += esc;
      // Skips just the bad byte, so decoding picks up again at the next one.
      ++i;
      continue;
    }
    // Escaping the backslash keeps a typed \n distinct from a real line break.
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\n') {
      out += "\\n";
    } else if (hidden(cp)) {
      std::snprintf(esc, sizeof esc, cp < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(cp));
      out += esc;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

void RepeatedLine::log(std::string_view key, std::string_view line, Clock::time_point now) {
  auto it = kinds_.find(key);
  // Starts a period back, so a new key enters the branch below and opens its period now.
  if (it == kinds_.end()) it = kinds_.emplace(std::string(key), Kind{now - period_, 0}).first;
  Kind& k = it->second;
  if (now - k.since >= period_) {
    // Reported before the reset, which would lose the start time. With the defaults, 8 lines at 0
    // s log 5 and count 3; a line at 12 s first logs "3 more in the last 12 s".
    report(it->first, k, now);
    k.since = now;
    k.logged = 0;
  }
  if (k.logged == burst_) {
    ++k.leftOut;
    return;
  }
  ++k.logged;
  logLine(line);
}

bool RepeatedLine::summarise(Clock::time_point now) {
  bool pending = false;
  for (auto& [key, k] : kinds_) {
    if (k.leftOut > 0 && now - k.since >= period_) report(key, k, now);
    // A count just reported is zero again, so true means some period is still running with lines
    // left out.
    pending = pending || k.leftOut > 0;
  }
  return pending;
}

void RepeatedLine::report(const std::string& key, Kind& k, Clock::time_point now) {
  if (k.leftOut == 0) return;
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(now - k.since).count();
  logLine("(" + key + ": " + std::to_string(k.leftOut) + " more in the last " + std::to_string(s) + " s)");
  k.leftOut = 0;
}

}  // namespace tapete::platform
