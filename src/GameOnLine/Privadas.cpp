/*
 * Reduces typed text to the six-symbol form of a code: "ab-c 234" gives "ABC234", while "abc230"
 * gives nothing.
 */
#include "GameOnLine/Privadas.h"

namespace GameOnLine {

std::optional<std::string> NormalizarCodigo(std::string_view escrito) {
  std::string r;
  for (char ch : escrito) {
    if (ch == ' ' || ch == '-') continue;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (kAlfabetoCodigo.find(ch) == std::string_view::npos) return std::nullopt;
    r.push_back(ch);
    // Refuses at the seventh symbol, whatever follows.
    if (r.size() > kLargoCodigo) return std::nullopt;
  }
  if (r.size() != kLargoCodigo) return std::nullopt;
  return r;
}

}  // namespace GameOnLine
