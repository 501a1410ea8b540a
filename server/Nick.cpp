/*
 * Decodes UTF-8 by hand so that the length of a text can be counted in 16-bit units. Both public
 * functions walk the text through Caracter, which reports length 0 for a malformed sequence;
 * NickValido then refuses the whole text, while CortarTexto skips one byte and goes on.
 */
#include "Nick.h"

#include <cstdint>

namespace tapete::server {
namespace {

// One UTF-8 character at `i`: its code point and length; length 0 when invalid.
std::pair<char32_t, std::size_t> Caracter(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The leading bits give the length: 0xC3 >> 5 is 6, so two bytes; a stray continuation byte such
  // as 0x80 matches no case and gets 0.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {0, 0};
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) return {0, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  // Smallest code point for each length, which refuses overlong forms: 0xC0 0x80 decodes to 0,
  // below 0x80, and fails.
  static constexpr char32_t minimo[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimo[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, n};
}

bool Espacio(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000; }
bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

}  // namespace

std::optional<std::string> NickValido(std::string_view escrito) {
  std::size_t desde = 0, hasta = 0, unidades = 0;
  bool algo = false;
  for (std::size_t i = 0; i < escrito.size();) {
    auto [cp, n] = Caracter(escrito, i);
    if (n == 0) return std::nullopt;
    if (!Espacio(cp)) {
      if (!algo) desde = i;
      algo = true;
      hasta = i + n;
    }
    i += n;
  }
  if (!algo) return std::nullopt;
  const std::string nick(escrito.substr(desde, hasta - desde));
  for (std::size_t i = 0; i < nick.size();) {
    auto [cp, n] = Caracter(nick, i);
    if (Control(cp)) return std::nullopt;
    // Code points above 0xFFFF take a surrogate pair, so eight of them already fill the limit of
    // 16.
    unidades += cp > 0xFFFF ? 2 : 1;
    i += n;
  }
  if (unidades > 16) return std::nullopt;
  return nick;
}

std::string CortarTexto(std::string_view texto, std::size_t unidades) {
  std::string r;
  std::size_t usadas = 0;
  for (std::size_t i = 0; i < texto.size();) {
    auto [cp, n] = Caracter(texto, i);
    if (n == 0) {
      ++i;
      continue;
    }
    const std::size_t u = cp > 0xFFFF ? 2 : 1;
    if (usadas + u > unidades) break;
    usadas += u;
    r.append(texto.substr(i, n));
    i += n;
  }
  return r;
}

}  // namespace tapete::server
