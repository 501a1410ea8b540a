#pragma once
// The nicks the server accepts: trimmed, NFC-normalised, 1 to 16 characters (16-bit units,
// as the app counts them), valid UTF-8 without control, format, direction or invisible
// characters and without spaces other than U+0020 inside. Which nicks count as the same is
// the store's nickKey (case, accents and look-alikes folded).
#include <optional>
#include <string>
#include <string_view>

namespace tapete::server {

// The trimmed nick when it may be used; nothing otherwise.
std::optional<std::string> NickValido(std::string_view escrito);

// `texto` cut to at most `unidades` 16-bit units, never inside a character; invalid UTF-8
// bytes are dropped.
std::string CortarTexto(std::string_view texto, std::size_t unidades);

// A chat line as it is relayed: control and direction characters dropped (NUL, escapes,
// CR/LF, the right-to-left override), then cut to `unidades`.
std::string TextoDeChat(std::string_view texto, std::size_t unidades);

}  // namespace tapete::server
