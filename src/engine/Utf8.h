#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tapete::engine {

// Lengths of texts count 16-bit units: a character outside the BMP (4 UTF-8 bytes) counts 2,
// every other character 1. An invalid byte counts 1 (it would become U+FFFD).
std::size_t utf16Length(std::string_view utf8);

// The longest prefix of `utf8` whose utf16Length is <= maxUnits; never splits a character.
std::string truncateUtf16(std::string_view utf8, std::size_t maxUnits);

// Byte offset of the start of the character after / before byte offset `pos`.
std::size_t nextCharStart(std::string_view utf8, std::size_t pos);
std::size_t prevCharStart(std::string_view utf8, std::size_t pos);

// Copy with invalid sequences dropped (outside text input is not trusted to be valid UTF-8).
std::string sanitizeUtf8(std::string_view utf8);

}  // namespace tapete::engine
