#pragma once
// How many avatars a player's accumulated points allow: the picker offers indices 0 to
// the count minus one, and the server accepts no other (besides -1, none).
#include <cstdint>

namespace tapete {

constexpr std::int32_t avataresOfrecidos(std::int64_t puntos) {
    if (puntos >= 20000) return 144;
    if (puntos >= 15000) return 120;
    if (puntos >= 10000) return 94;
    if (puntos >= 5000) return 74;
    return 24;
}

constexpr bool avatarPermitido(std::int32_t idavatar, std::int64_t puntos) {
    return idavatar == -1 || (idavatar >= 0 && idavatar < avataresOfrecidos(puntos));
}

}  // namespace tapete
