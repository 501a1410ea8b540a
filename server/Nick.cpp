#include "Nick.h"

#include "platform/LogGuard.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace tapete::server {
namespace {

// One UTF-8 character at `i`: its code point and length; length 0 when invalid.
std::pair<char32_t, std::size_t> Caracter(std::string_view s, std::size_t i) { return platform::decodeUtf8(s, i); }

bool Espacio(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000; }
bool Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// What a nick may not hold although it is valid UTF-8: characters that show nothing, change
// the direction of the text, or are not characters yet.
bool Oculto(UChar32 c) {
  switch (u_charType(c)) {
    case U_FORMAT_CHAR:
    case U_CONTROL_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_SPACE_SEPARATOR: return c != ' ';
    default: break;
  }
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
}

bool Marca(UChar32 c) {
  const auto t = u_charType(c);
  return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Direction controls a chat line loses (the other controls go by Control()).
bool Direccion(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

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
  const std::string_view recortado = escrito.substr(desde, hasta - desde);
  // A decomposed "José" is the same nick as the composed one.
  UErrorCode e = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(e);
  if (U_FAILURE(e)) return std::nullopt;
  const icu::UnicodeString u =
      nfc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(recortado.data(), static_cast<int32_t>(recortado.size()))), e);
  if (U_FAILURE(e) || u.isEmpty() || Marca(u.char32At(0))) return std::nullopt;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    if (Control(static_cast<char32_t>(c)) || Oculto(c)) return std::nullopt;
    i += U16_LENGTH(c);
  }
  unidades = static_cast<std::size_t>(u.length());
  if (unidades > 16) return std::nullopt;
  std::string nick;
  u.toUTF8String(nick);
  return nick;
}

std::string TextoDeChat(std::string_view texto, std::size_t unidades) {
  std::string limpio;
  limpio.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    auto [cp, n] = Caracter(texto, i);
    if (n == 0) {
      ++i;
      continue;
    }
    if (!Control(cp) && !Direccion(cp)) limpio.append(texto.substr(i, n));
    i += n;
  }
  return CortarTexto(limpio, unidades);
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
