#pragma once
// Keys of the online tables, as the server names them and the app stores them under "Mesa".
// Plain text work: the server shares it, so it reaches no store.
#include <optional>
#include <string>
#include <string_view>

namespace tapete {

inline constexpr int kMesasOnline = 35;

// "M-" and the table number (1 to 35): table 7 is "M-7".
inline std::string onlineTableKey(int numero) { return "M-" + std::to_string(numero); }

// The number of an online table key ("M-7": 7); nothing for any other text (a bots-table key).
inline std::optional<int> numeroMesaOnline(std::string_view clave) {
    for (int n = 1; n <= kMesasOnline; ++n)
        if (onlineTableKey(n) == clave) return n;
    return std::nullopt;
}

}  // namespace tapete
