/*
 * Measures, steps through, cuts and cleans UTF-8, with validSequence() as the single judge of what
 * a character is. Forward scans take a valid sequence whole and an invalid byte alone, so they
 * advance on any input and reach the end. sanitizeUtf8() drops invalid bytes; the other functions
 * count each as one character.
 */
#include "engine/Utf8.h"

namespace tapete::engine {

namespace {

// Length in bytes of the valid sequence at s[pos], or 0 when it is not valid UTF-8.
std::size_t validSequence(std::string_view s, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // `pos` must lie inside `s`; the callers check this first.
  unsigned char c = byte(pos);
  if (c < 0x80) return 1;
  std::size_t len;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // Tested before the loop, so a sequence cut off by the end of the text is not read past it.
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    unsigned char cc = byte(pos + i);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest code point that needs each length, indexed by `len`. It rejects overlong forms:
  // C0 80 decodes to 0, below 0x80.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = validSequence(utf8, i);
    // Code points from 0x10000 up take a surrogate pair in UTF-16, and these are the four-byte
    // ones.
    units += len == 4 ? 2 : 1;
    i += len == 0 ? 1 : len;
  }
  return units;
}

std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t len = validSequence(utf8, i);
    std::size_t u = len == 4 ? 2 : 1;
    // A two-unit character is never halved: after one ASCII letter, with `maxUnits` 2, it is left
    // out and the result has one unit.
    if (units + u > maxUnits) break;
    units += u;
    i += len == 0 ? 1 : len;
  }
  return std::string(utf8.substr(0, i));
}

std::size_t nextCharStart(std::string_view utf8, std::size_t pos) {
  if (pos >= utf8.size()) return utf8.size();
  std::size_t len = validSequence(utf8, pos);
  return pos + (len == 0 ? 1 : len);
}

std::size_t prevCharStart(std::string_view utf8, std::size_t pos) {
  if (pos > utf8.size()) pos = utf8.size();
  if (pos == 0) return 0;
  for (std::size_t back = 1; back <= 4 && back <= pos; ++back) {
    std::size_t start = pos - back;
    unsigned char c = static_cast<unsigned char>(utf8[start]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte: keep looking for the lead
    // The sequence must end exactly at `pos`. For 'a' and a stray 0x80, from 2 the search reaches
    // 'a', whose length 1 is not 2, so only the stray byte is stepped over.
    return validSequence(utf8, start) == back ? start : pos - 1;
  }
  return pos - 1;
}

std::string sanitizeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = validSequence(utf8, i);
    if (len == 0) {
      // Skipping one byte lets a good character after a broken lead survive: E2 41 yields "A".
      ++i;
      continue;
    }
    out.append(utf8.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace tapete::engine
