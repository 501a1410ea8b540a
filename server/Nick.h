#pragma once
// The nicks the server accepts: trimmed, 1 to 16 characters (16-bit units, as the app counts
// them), valid UTF-8 without control characters.
#include <optional>
#include <string>
#include <string_view>

namespace tapete::server {

// The trimmed nick when it may be used; nothing otherwise.
std::optional<std::string> NickValido(std::string_view escrito);

// `texto` cut to at most `unidades` 16-bit units, never inside a character; invalid UTF-8
// bytes are dropped.
std::string CortarTexto(std::string_view texto, std::size_t unidades);

}  // namespace tapete::server
